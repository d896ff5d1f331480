#pragma once

#include "TitleGenerator.h"

#include <QSqlDatabase>

#include <memory>

namespace sampledata {

// Puts titles and their shares into TITULO and RATEIO, inside the caller's transaction.
class TitleWriter {
public:
    virtual ~TitleWriter() = default;
    virtual void write(const Title& title) = 0;
    // Writes what is still held back; a writer destroyed without it drops those rows.
    virtual void finish() = 0;

    // The fastest way the connection's database takes them.
    static std::unique_ptr<TitleWriter> forDatabase(const QSqlDatabase& database);
};

} // namespace sampledata
