/*
 * Loads a 64-bit ELF file into memory, finds its dynamic symbol tables through the section headers
 * and returns the defined global and weak names, demangled and sorted. Headers and symbol arrays
 * are reached through at(), and a null from it ends the read with an error text.
 */
#include "ElfSymbols.h"

#include <QFile>

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QString demangle(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. A plain C name such as
    // IniProc gives a non-zero status and is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : name);
}

template <typename T> const T* at(const QByteArray& file, quint64 offset, quint64 count = 1)
{
    // The offset is checked first so that the subtraction cannot wrap. With 100 bytes and offset
    // 90, a 16-byte item exceeds the 10 left and gives null.
    if (offset > static_cast<quint64>(file.size()) ||
        count * sizeof(T) > static_cast<quint64>(file.size()) - offset)
        return nullptr;
    return reinterpret_cast<const T*>(file.constData() + offset);
}

} // namespace

ElfExports ReadElfExports(const QString& fileName)
{
    ElfExports result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    const auto* header = at<Elf64_Ehdr>(bytes, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64) {
        result.error = QStringLiteral("not a 64-bit ELF file");
        return result;
    }
    const auto* sections = at<Elf64_Shdr>(bytes, header->e_shoff, header->e_shnum);
    if (!sections) {
        result.error = QStringLiteral("section table out of range");
        return result;
    }
    for (int i = 0; i < header->e_shnum; ++i) {
        const Elf64_Shdr& table = sections[i];
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= header->e_shnum)
            continue;
        // For a symbol table, sh_link is the index of the section holding its names.
        const Elf64_Shdr& strings = sections[table.sh_link];
        const quint64 count = table.sh_size / sizeof(Elf64_Sym);
        const auto* symbols = at<Elf64_Sym>(bytes, table.sh_offset, count);
        if (!symbols) {
            result.error = QStringLiteral("symbol table out of range");
            return result;
        }
        for (quint64 s = 0; s < count; ++s) {
            const Elf64_Sym& symbol = symbols[s];
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are imports, and local ones are not offered to other modules.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            if (symbol.st_name >= strings.sh_size)
                continue;
            const char* name = bytes.constData() + strings.sh_offset + symbol.st_name;
            if (*name)
                result.names.append(demangle(name));
        }
    }
    result.names.sort();
    return result;
}
