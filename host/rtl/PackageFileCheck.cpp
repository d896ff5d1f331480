#include "rtl/PackageFileCheck.h"

#include <QFile>

#include <elf.h>
#include <link.h>

#include <cstring>

namespace rtl {

namespace {

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

template <typename T> bool readAt(QFile& file, qint64 offset, T& value)
{
    return file.seek(offset) &&
           file.read(reinterpret_cast<char*>(&value), sizeof value) == qint64(sizeof value);
}

bool segmentsFit(QFile& file, const ElfW(Ehdr) & header, qint64 size)
{
    if (header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    const qint64 tableEnd = qint64(header.e_phoff) + qint64(header.e_phnum) * header.e_phentsize;
    if (header.e_phnum == 0 || tableEnd > size)
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readAt(file, qint64(header.e_phoff) + qint64(i) * header.e_phentsize, segment))
            return false;
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > quint64(size))
            return false;
    }
    return true;
}

} // namespace

QString PackageFileProblem(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("não pôde ser lido");
    const qint64 size = file.size();
    ElfW(Ehdr) header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("não é um pacote (não é uma biblioteca compartilhada)");
    if (header.e_ident[EI_CLASS] != kNativeClass || header.e_type != ET_DYN)
        return QStringLiteral("não é um pacote desta plataforma");
    if (!segmentsFit(file, header, size))
        return QStringLiteral("está incompleto ou danificado");
    return {};
}

} // namespace rtl
