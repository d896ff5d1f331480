#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vcl {
class RecordingPresenter;
}

namespace fuzz {

// Makes the process's QApplication on the offscreen platform, once: the targets that drive real
// widgets call it from LLVMFuzzerInitialize. The application lives until the process ends.
void StartWidgetApplication(int* argc, char*** argv);

// Loads a host package as the host does (the packages it requires first, every unit initialised)
// and puts a recorder in place of the message boxes, so nothing waits for a person. Returns the
// recorder, which the application owns, for the target to empty between inputs.
vcl::RecordingPresenter& LoadPackage(const QString& name);

// With KSV_FUZZ_VERBOSE set, writes why an input was refused: what a seed's author checks.
void TellRefusal(const QString& message);

inline QByteArray BytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace fuzz
