/*
 * Judges a package by its name, its ELF header and its program headers, reading the file as plain
 * data so that nothing in it is mapped or run. Each check in PackageFileProblem prepares the next:
 * the program headers are read with this build's own struct only once the word size has matched.
 * The first check that fails gives the answer, a phrase the loader puts inside its own message.
 */
#include "rtl/PackageFileCheck.h"

#include <QFile>

#include <dlfcn.h>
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

// True when the program header table and the file bytes of every PT_LOAD segment end within
// `size`. Only p_filesz is compared: p_memsz may be larger, as the linker fills that part with
// zeros.
bool segmentsFit(QFile& file, const ElfW(Ehdr) & header, qint64 size)
{
    if (header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    // With e_phoff 64 and 11 entries of 56 bytes, the table ends at byte 680.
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

// The machine this build runs on, as the ELF header of this very library gives it.
ElfW(Half) nativeMachine()
{
    // dladdr gives the address where the object holding this function is mapped, and its ELF
    // header stands at that address.
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&nativeMachine), &self) == 0 || !self.dli_fbase)
        return EM_NONE;
    return static_cast<const ElfW(Ehdr)*>(self.dli_fbase)->e_machine;
}

QString machineName(ElfW(Half) machine)
{
    switch (machine) {
    case EM_X86_64:
        return QStringLiteral("x86-64");
    case EM_386:
        return QStringLiteral("x86 de 32 bits");
    case EM_AARCH64:
        return QStringLiteral("AArch64");
    case EM_ARM:
        return QStringLiteral("ARM de 32 bits");
    case EM_RISCV:
        return QStringLiteral("RISC-V");
    case EM_PPC64:
        return QStringLiteral("POWER de 64 bits");
    case EM_S390:
        return QStringLiteral("IBM Z");
    case EM_LOONGARCH:
        return QStringLiteral("LoongArch");
    default:
        return QStringLiteral("máquina ELF número %1").arg(machine);
    }
}

} // namespace

QString PackageNameProblem(const QString& name)
{
    // Any ".." refuses the name, even inside one such as "a..b".
    const bool plain = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
                       !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
    if (plain)
        return {};
    return QStringLiteral("o nome não é o de um pacote (um nome simples, procurado nas pastas de "
                          "pacotes: sem pastas, sem \"..\" e sem caminho absoluto)");
}

QString PackageFileProblem(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("não pôde ser lido");
    const qint64 size = file.size();
    ElfW(Ehdr) header{};
    // A file shorter than the header fails in readAt, so an empty one is told as no package, not
    // as a damaged one.
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("não é um pacote (não é uma biblioteca compartilhada)");
    if (header.e_ident[EI_CLASS] != kNativeClass || header.e_type != ET_DYN)
        return QStringLiteral("não é um pacote desta plataforma");
    if (const ElfW(Half) native = nativeMachine(); header.e_machine != native)
        return QStringLiteral("é um pacote para outra máquina (%1), não para esta (%2)")
            .arg(machineName(header.e_machine), machineName(native));
    if (!segmentsFit(file, header, size))
        return QStringLiteral("está incompleto ou danificado");
    return {};
}

} // namespace rtl
