#include "qr/XlsxWorkbook.h"

#include "qr/FileWriteError.h"
#include "qr/XlsxPackageCheck.h"

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <cerrno>
#include <cmath>

namespace qr {

namespace {

constexpr double kTitleFontSize = 14.0;
// The longest text a cell holds.
constexpr qsizetype kLongestCellText = 32767;
constexpr int kFirstDateYear = 1900;
constexpr int kLastDateYear = 9999;
// A column's width in characters: room for the autofilter's button beside a label, a margin
// beside every text, and bounds so that a long history neither hides the rest nor a code
// column vanish.
constexpr double kFilterButton = 2.5;
constexpr double kBoldWidening = 1.1;
constexpr double kCellMargin = 1.5;
constexpr double kNarrowestColumn = 6.0;
constexpr double kWidestColumn = 80.0;
constexpr double kLineHeightPoints = 15.0; // of the default font's line
constexpr int kLabelLines = 2;
constexpr uint8_t kA4 = 9; // the paper's code in the format
constexpr double kSideMarginInches = 0.4;
constexpr double kTopMarginInches = 0.4;
constexpr double kBottomMarginInches = 0.6;
const char* const kFooter = "&CPágina &P de &N";

const char* numberFormat(FieldFormat format)
{
    switch (format) {
    case FieldFormat::Money:
        return "#,##0.00";
    case FieldFormat::Integer:
        return "#,##0";
    case FieldFormat::Date:
        return "dd/mm/yyyy";
    case FieldFormat::Text:
    case FieldFormat::Codes:
        break;
    }
    return "@";
}

uint8_t alignmentOf(ColumnAlignment alignment)
{
    switch (alignment) {
    case ColumnAlignment::Left:
        break;
    case ColumnAlignment::Center:
        return LXW_ALIGN_CENTER;
    case ColumnAlignment::Right:
        return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_LEFT;
}

// The lines a label takes, wrapped at its blanks within `characters`.
int labelLines(const QString& label, double characters)
{
    int lines = 1;
    double line = 0.0;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const double wanted = line > 0.0 ? line + 1.0 + word.size() : word.size();
        if (line > 0.0 && wanted > characters) {
            ++lines;
            line = word.size();
        } else {
            line = wanted;
        }
    }
    return lines;
}

// A label is let wrap at its blanks onto two lines at most: its column need only hold the
// longer of them ("Centro de Custo (código)" over "Centro de Custo" and "(código)").
double labelCharacters(const QString& label)
{
    double characters = 1.0;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        characters = qMax(characters, static_cast<double>(word.size()));
    while (labelLines(label, characters) > kLabelLines)
        characters += 1.0;
    return characters;
}

// The library does not check its writes (the rows' temporary files, the package at the close):
// a full disk or a size limit shows only in errno, which these calls leave alone when they work.
bool isWriteFailure(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG ||
           systemError == EIO;
}

QByteArray utf8(const QString& text)
{
    return text.left(kLongestCellText).toUtf8();
}

// The characters of the longest line of a text.
double charactersOf(const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = qMax(longest, end - start);
        start = end + 1;
    }
    return static_cast<double>(longest);
}

// The characters of a number as its format shows it: "-1.234.567,89".
double charactersOf(double value, FieldFormat format)
{
    const int places = format == FieldFormat::Money ? 2 : 0;
    double whole = std::floor(std::fabs(value));
    int digits = 1;
    while (whole >= 10.0 && digits < 309) {
        whole /= 10.0;
        ++digits;
    }
    const int separators = (digits - 1) / 3;
    return digits + separators + (places > 0 ? places + 1 : 0) + (value < 0 ? 1 : 0);
}

// A column's letters: 0 is "A", 26 "AA".
QString columnLetters(qsizetype column)
{
    QString letters;
    for (qsizetype rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + static_cast<char16_t>((rest - 1) % 26)));
    return letters;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString& targetPath, QString title, QStringList filterLines,
                           QList<ReportColumn> columns, qint64 rowsPerSheet)
    : file_(targetPath), title_(std::move(title)), filterLines_(std::move(filterLines)),
      columns_(std::move(columns)),
      rowsPerSheet_(qBound<qint64>(filterLines_.size() + 4, rowsPerSheet, kRowsPerSheet))
{
    // The library writes the file by its name; the file beside stays open for its writes to be
    // flushed to the disk before it takes the target's place.
    openWorkbook();
    makeFormats();
    startSheet();
}

XlsxWorkbook::~XlsxWorkbook()
{
    // Frees what was kept, temporary files included, without writing anything.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

void XlsxWorkbook::openWorkbook()
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(file_.fileName());
    workbook_ = workbook_new_opt(path.constData(), &options);
    if (!workbook_)
        fail(QStringLiteral("sem memória"));
    errno = 0;
}

void XlsxWorkbook::makeFormats()
{
    formats_.title = workbook_add_format(workbook_);
    format_set_bold(formats_.title);
    format_set_font_size(formats_.title, kTitleFontSize);
    QHash<int, lxw_format*> headings; // by alignment
    for (const ReportColumn& column : columns_) {
        lxw_format*& heading = headings[static_cast<int>(column.alignment)];
        if (!heading) {
            heading = workbook_add_format(workbook_);
            format_set_bold(heading);
            format_set_bottom(heading, LXW_BORDER_THIN);
            format_set_text_wrap(heading);
            format_set_align(heading, alignmentOf(column.alignment));
            format_set_align(heading, LXW_ALIGN_VERTICAL_TOP);
        }
        formats_.heading.append(heading);
        formats_.detail.append(cellFormat(column, false));
        formats_.total.append(cellFormat(column, true));
    }
}

// One format for each look: the library caches the index of a format only when no equal one
// came before, and would seek an equal one's for every cell again.
lxw_format* XlsxWorkbook::cellFormat(const ReportColumn& column, bool bold)
{
    const QString look = QString::fromLatin1(numberFormat(column.format)) + (bold ? u'b' : u' ') +
                         QString::number(static_cast<int>(column.alignment));
    if (lxw_format* made = formats_.byLook.value(look))
        return made;
    lxw_format* cell = workbook_add_format(workbook_);
    format_set_num_format(cell, numberFormat(column.format));
    format_set_align(cell, alignmentOf(column.alignment));
    if (bold)
        format_set_bold(cell);
    formats_.byLook.insert(look, cell);
    return cell;
}

void XlsxWorkbook::startSheet()
{
    ++sheets_;
    const QByteArray name = sheetName().toUtf8();
    sheet_ = workbook_add_worksheet(workbook_, name.constData());
    if (!sheet_)
        fail(QStringLiteral("não foi possível criar a planilha"));
    check(worksheet_write_string(sheet_, 0, 0, utf8(title_).constData(), formats_.title));
    row_ = 0;
    for (const QString& line : filterLines_)
        check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(++row_), 0,
                                     utf8(line).constData(), nullptr));
    row_ += 2; // a blank row before the labels
    headingRow_ = row_;
    int lines = 1;
    for (const ReportColumn& column : std::as_const(columns_))
        lines = qMax(lines, labelLines(column.label, labelCharacters(column.label)));
    // The library writes a row's height with its cells: it must come first.
    check(worksheet_set_row(sheet_, static_cast<lxw_row_t>(row_), lines * kLineHeightPoints,
                            nullptr));
    for (qsizetype column = 0; column < columns_.size(); ++column) {
        const QString& label = columns_[column].label;
        check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_),
                                     static_cast<lxw_col_t>(column), utf8(label).constData(),
                                     formats_.heading[column]));
        measure(column, labelCharacters(label) * kBoldWidening + kFilterButton);
    }
    lastRows_ << row_ + 1;
    lastDataRow_ = headingRow_;
    filtered_ = false;
    worksheet_freeze_panes(sheet_, static_cast<lxw_row_t>(headingRow_ + 1), 0);
    setUpPage();
}

QString XlsxWorkbook::sheetName() const
{
    return QStringLiteral("Planilha%1").arg(sheets_);
}

void XlsxWorkbook::setUpPage()
{
    worksheet_set_landscape(sheet_);
    worksheet_set_paper(sheet_, kA4);
    worksheet_fit_to_pages(sheet_, 1, 0);
    worksheet_set_margins(sheet_, kSideMarginInches, kSideMarginInches, kTopMarginInches,
                          kBottomMarginInches);
    check(worksheet_set_footer(sheet_, kFooter));
    check(worksheet_repeat_rows(sheet_, 0, static_cast<lxw_row_t>(headingRow_)));
}

void XlsxWorkbook::measure(qsizetype column, double characters)
{
    if (widths_.size() < columns_.size())
        widths_.resize(columns_.size(), 0.0);
    widths_[column] = qMax(widths_[column], characters);
}

// The labels and the rows of data of this sheet, once: on a sheet of total rows alone, none.
void XlsxWorkbook::setAutoFilter()
{
    if (filtered_ || (dataEnded_ && lastDataRow_ == headingRow_))
        return;
    filtered_ = true;
    check(worksheet_autofilter(sheet_, static_cast<lxw_row_t>(headingRow_), 0,
                               static_cast<lxw_row_t>(lastDataRow_),
                               static_cast<lxw_col_t>(columns_.size() - 1)));
    if (lastDataRow_ > headingRow_)
        dataRows_.append({sheetName(), headingRow_ + 1, lastDataRow_});
}

void XlsxWorkbook::finishSheet()
{
    setAutoFilter();
    for (qsizetype column = 0; column < columns_.size(); ++column) {
        const auto index = static_cast<lxw_col_t>(column);
        const double width =
            qBound(kNarrowestColumn, widths_.value(column) + kCellMargin, kWidestColumn);
        check(worksheet_set_column(sheet_, index, index, width, nullptr));
    }
}

void XlsxWorkbook::endData()
{
    setAutoFilter();
    dataEnded_ = true;
    ++row_; // a blank row between the data and the totals
}

void XlsxWorkbook::startRow(RowKind kind)
{
    if (const int systemError = errno; isWriteFailure(systemError))
        failWriting(systemError, LXW_NO_ERROR);
    if (row_ + 1 >= rowsPerSheet_) {
        finishSheet();
        startSheet();
    }
    ++row_;
    kind_ = kind;
    if (kind == RowKind::Detail && !dataEnded_)
        lastDataRow_ = row_;
}

lxw_format* XlsxWorkbook::formatOf(qsizetype column) const
{
    return kind_ == RowKind::Total ? formats_.total[column] : formats_.detail[column];
}

void XlsxWorkbook::writeText(qsizetype column, const QString& text, Width width)
{
    if (width == Width::Fits)
        measure(column, charactersOf(text) * (kind_ == RowKind::Total ? kBoldWidening : 1.0));
    written(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_),
                                   static_cast<lxw_col_t>(column), utf8(text).constData(),
                                   formatOf(column)));
}

void XlsxWorkbook::writeNumber(qsizetype column, double value)
{
    measure(column, charactersOf(value, columns_[column].format) *
                        (kind_ == RowKind::Total ? kBoldWidening : 1.0));
    written(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row_),
                                   static_cast<lxw_col_t>(column), value, formatOf(column)));
}

void XlsxWorkbook::writeDate(qsizetype column, const QDate& date)
{
    if (!date.isValid() || date.year() < kFirstDateYear || date.year() > kLastDateYear) {
        writeText(column, date.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    measure(column, 10.0);
    lxw_datetime day{date.year(), date.month(), date.day(), 0, 0, 0.0};
    written(worksheet_write_datetime(sheet_, static_cast<lxw_row_t>(row_),
                                     static_cast<lxw_col_t>(column), &day, formatOf(column)));
}

void XlsxWorkbook::writeTotalOfData(qsizetype column, double value)
{
    QStringList ranges;
    const QString letters = columnLetters(column);
    for (const DataRows& rows : std::as_const(dataRows_))
        ranges << QStringLiteral("%1!$%2$%3:$%2$%4")
                      .arg(rows.sheet, letters)
                      .arg(rows.first + 1)
                      .arg(rows.last + 1);
    if (ranges.isEmpty()) {
        writeNumber(column, value);
        return;
    }
    measure(column, charactersOf(value, columns_[column].format) * kBoldWidening);
    const QByteArray formula =
        QStringLiteral("SUBTOTAL(9,%1)").arg(ranges.join(QLatin1Char(','))).toUtf8();
    written(worksheet_write_formula_num(sheet_, static_cast<lxw_row_t>(row_),
                                        static_cast<lxw_col_t>(column), formula.constData(),
                                        formatOf(column), value));
}

void XlsxWorkbook::commit()
{
    finishSheet();
    lxw_workbook* workbook = std::exchange(workbook_, nullptr);
    const lxw_error closed = workbook_close(workbook); // frees the workbook whatever it answers
    const int systemError = errno;
    if (closed != LXW_NO_ERROR || isWriteFailure(systemError))
        failWriting(systemError, closed);
    // The library does not check its writes (its temporary files of rows, the package) and a
    // failure may leave no trace in errno, which other calls change: the file is read back.
    if (!XlsxPackageCheck(file_.fileName(), lastRows_).fault().isEmpty())
        failIncomplete(systemError);
    file_.replaceTarget();
}

void XlsxWorkbook::check(int error) const
{
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error))));
}

// A cell written: its row is the sheet's last one with a cell, so far.
void XlsxWorkbook::written(int error)
{
    check(error);
    lastRows_.last() = row_ + 1;
}

// The file came out incomplete, for a reason errno may no longer hold: the system's reason when
// it is one of those told in Portuguese, a full disk, a limit on the size of a file when the
// process has one, else that the file is incomplete.
void XlsxWorkbook::failIncomplete(int systemError) const
{
    const QString reason = FileWriteReason(file_.file(), systemError);
    if (reason != file_.file().errorString())
        fail(reason);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        fail(FileWriteReason(file_.file(), EFBIG));
    fail(QStringLiteral("o arquivo gravado ficou incompleto"));
}

// The system's reason when it is one of those told in Portuguese, else the library's.
void XlsxWorkbook::failWriting(int systemError, int libraryError) const
{
    const QString reason = FileWriteReason(file_.file(), systemError);
    if (reason != file_.file().errorString() || libraryError == LXW_NO_ERROR)
        fail(reason);
    fail(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(libraryError))));
}

void XlsxWorkbook::fail(const QString& reason) const
{
    file_.fail(reason);
}

} // namespace qr
