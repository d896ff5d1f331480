#pragma once

#include "Random.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace sampledata {

// The codes the titles are spread over: those of the database being filled.
struct References {
    QStringList companies;
    QStringList branches;
    QStringList costCentres;
};

// One share of a title: where it goes, its part in hundredths of a percent (10000 the whole
// title) and the amount it comes to.
struct Share {
    QString branch;
    QString costCentre;
    int hundredthsOfPercent = 0;
    qint64 cents = 0;
};

// A payable ('D', an expense) or receivable ('R', a revenue) title and its apportionment.
struct Title {
    int id = 0;
    QString company;
    QString number;
    char kind = 'D';
    QDate due;
    qint64 cents = 0;
    char status = 'A';
    QString history;
    std::vector<Share> shares;
};

// Titles one after another until they hold the asked number of shares, the same ones for the
// same seed, references and count. Dues fall in 2024 and 2025; a title has one to four shares
// whose parts add up to 100% and whose amounts add up to its net value to the cent.
class TitleGenerator {
public:
    static inline const QDate kFirstDue{2024, 1, 1};
    static inline const QDate kLastDue{2025, 12, 31};

    TitleGenerator(References references, qint64 shareRows, std::uint64_t seed);

    // The next title, false once the shares asked for are all made.
    bool next(Title& title);

private:
    void share(Title& title, int count);

    References references_;
    qint64 sharesLeft_;
    Random random_;
    int lastId_ = 0;
    std::vector<int> numbers_; // the last number per company and kind
};

} // namespace sampledata
