// Runs a fuzz target's entry over kept inputs, without libFuzzer: every file of each folder named
// on the command line, in name order. The first folder (the seed corpus) must hold inputs; a
// later one (the regressions) may be missing. A fault in the target stops the run on the input
// that shows it, which the output names first.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

QFileInfoList inputsIn(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool run(const QFileInfo& input)
{
    QFile file(input.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(input.filePath()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "input %s (%lld bytes)\n", qPrintable(input.filePath()),
                 static_cast<long long>(bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [REGRESSION_FOLDER...]\n", argv[0]);
        return 2;
    }
    const QStringList folders = [&] {
        QStringList names;
        for (int i = 1; i < argc; ++i)
            names << QString::fromLocal8Bit(argv[i]);
        return names;
    }();
    LLVMFuzzerInitialize(&argc, &argv);
    if (inputsIn(folders.first()).isEmpty()) {
        std::fprintf(stderr, "no inputs in %s\n", qPrintable(folders.first()));
        return 1;
    }
    int count = 0;
    for (const QString& folder : folders) {
        for (const QFileInfo& input : inputsIn(folder)) {
            if (!run(input))
                return 1;
            ++count;
        }
    }
    std::printf("%d inputs ran without a fault\n", count);
    return 0;
}
