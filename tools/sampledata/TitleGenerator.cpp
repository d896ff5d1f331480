/*
 * Makes up titles and their shares from a seeded random generator. Each call of next() draws one
 * title, has share() split its amount, and takes its shares off the number still to be made. Each
 * draw moves the one shared random state on, so adding, dropping or reordering a draw changes
 * everything that follows for the same seed.
 */
#include "TitleGenerator.h"

#include <array>
#include <stdexcept>

namespace sampledata {

namespace {

const std::array<const char*, 10> kExpenses = {
    "Aluguel do galpão",      "Energia elétrica",       "Água e esgoto",
    "Telefonia e internet",   "Manutenção de máquinas", "Frete sobre compras",
    "Material de escritório", "Serviços de limpeza",    "Seguro patrimonial",
    "Honorários contábeis",
};

const std::array<const char*, 6> kRevenues = {
    "Venda de mercadorias", "Prestação de serviços",  "Locação de equipamentos",
    "Juros recebidos",      "Comissões sobre vendas", "Assistência técnica",
};

// Out of a hundred draws about 45 give B, 35 give A and 20 give P.
char expenseStatus(Random& random)
{
    const int draw = random.below(100);
    return draw < 45 ? 'B' : draw < 80 ? 'A' : 'P';
}

// Only receivables are discounted (sold to a bank before they fall due).
char revenueStatus(Random& random)
{
    // The limits are cumulative: 40 for B, 15 for D, 30 for A and 15 for P.
    const int draw = random.below(100);
    return draw < 40 ? 'B' : draw < 55 ? 'D' : draw < 85 ? 'A' : 'P';
}

// From ten reais to fifty thousand, most of them small.
qint64 netValue(Random& random)
{
    // In cents. The bands are drawn with 50, 30, 14 and 6 percent: the second, for instance, needs
    // the first chance to fail and the next to hold, 50% * 60%. The upper bound is left out, so
    // the largest value is 49,999.99.
    static constexpr std::array<qint64, 5> kBounds = {1'000, 10'000, 100'000, 1'000'000, 5'000'000};
    const int band = random.chance(50) ? 0 : random.chance(60) ? 1 : random.chance(70) ? 2 : 3;
    const qint64 low = kBounds[static_cast<std::size_t>(band)];
    const qint64 span = kBounds[static_cast<std::size_t>(band) + 1] - low;
    return low + static_cast<qint64>(random.next() % static_cast<std::uint64_t>(span));
}

int shareCount(Random& random)
{
    // Two shares on average, so a thousand share rows make about five hundred titles. The limit of
    // four is also the size of the weights array in share().
    const int draw = random.below(100);
    return draw < 40 ? 1 : draw < 70 ? 2 : draw < 90 ? 3 : 4;
}

} // namespace

TitleGenerator::TitleGenerator(References references, qint64 shareRows, std::uint64_t seed)
    : references_(std::move(references)), sharesLeft_(shareRows), random_(seed)
{
    // An empty list would make below() divide by zero later on.
    if (references_.companies.isEmpty() || references_.branches.isEmpty() ||
        references_.costCentres.isEmpty())
        throw std::invalid_argument("titles need at least one company, branch and cost centre");
    // Two counters for each company, payables first: receivables of company index 3 count in
    // element 7.
    numbers_.assign(static_cast<std::size_t>(references_.companies.size()) * 2, 0);
}

bool TitleGenerator::next(Title& title)
{
    if (sharesLeft_ <= 0)
        return false;
    const int company = random_.below(static_cast<int>(references_.companies.size()));
    title.id = ++lastId_;
    title.company = references_.companies[company];
    title.kind = random_.chance(60) ? 'D' : 'R';
    const bool expense = title.kind == 'D';
    int& number = numbers_[static_cast<std::size_t>(company) * 2 + (expense ? 0 : 1)];
    // A document number and its instalment, as the titles of a purchase or a sale come.
    title.number =
        QStringLiteral("%1/%2").arg(++number, 6, 10, QLatin1Char('0')).arg(random_.below(3) + 1);
    // There are 730 days between the two dates, so the offset runs from 0 to 730 and both ends can
    // be drawn.
    title.due = kFirstDue.addDays(random_.below(static_cast<int>(kFirstDue.daysTo(kLastDue)) + 1));
    title.cents = netValue(random_);
    title.status = expense ? expenseStatus(random_) : revenueStatus(random_);
    title.history = QString::fromUtf8(
        expense ? kExpenses[static_cast<std::size_t>(random_.below(kExpenses.size()))]
                : kRevenues[static_cast<std::size_t>(random_.below(kRevenues.size()))]);
    // The last title is cut short to meet the asked number exactly: with two shares left, a draw
    // of four gives two.
    const int count = static_cast<int>(std::min<qint64>(shareCount(random_), sharesLeft_));
    share(title, count);
    sharesLeft_ -= count;
    return true;
}

// Parts drawn as weights of 1 to 100 each, so none falls under a quarter of a percent, and
// amounts rounded to the cent with what rounding left over on the last share.
void TitleGenerator::share(Title& title, int count)
{
    std::array<int, 4> weights{};
    int weightSum = 0;
    for (int i = 0; i < count; ++i)
        weightSum += weights[static_cast<std::size_t>(i)] = random_.below(100) + 1;
    title.shares.resize(static_cast<std::size_t>(count));
    int partsLeft = 10'000;
    qint64 centsLeft = title.cents;
    for (int i = 0; i < count; ++i) {
        Share& share = title.shares[static_cast<std::size_t>(i)];
        // Branch and cost centre are drawn afresh for each share, so two shares of one title may
        // name the same pair.
        share.branch =
            references_.branches[random_.below(static_cast<int>(references_.branches.size()))];
        share.costCentre =
            references_
                .costCentres[random_.below(static_cast<int>(references_.costCentres.size()))];
        // The last share takes what is left, which keeps both sums exact. 10001 cents with three
        // equal weights give parts 3333, 3333, 3334 and amounts 3333, 3333, 3335.
        if (i + 1 == count) {
            share.hundredthsOfPercent = partsLeft;
            share.cents = centsLeft;
        } else {
            share.hundredthsOfPercent = 10'000 * weights[static_cast<std::size_t>(i)] / weightSum;
            // Adding half the divisor rounds to the nearest cent. The product can reach about 5 *
            // 10^10, so it needs the 64 bits of title.cents.
            share.cents = (title.cents * share.hundredthsOfPercent + 5'000) / 10'000;
        }
        partsLeft -= share.hundredthsOfPercent;
        centsLeft -= share.cents;
    }
}

} // namespace sampledata
