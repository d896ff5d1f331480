#pragma once

#include <QString>

#include <stdexcept>

namespace sampledata {

// Why the sample data could not be written, in words for the person who ran the generator.
class SampleDataError : public std::runtime_error {
public:
    explicit SampleDataError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace sampledata
