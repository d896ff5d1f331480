#include "qr/XlsxWorkbook.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"
#include "qr/XlsxPackageCheck.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qr {

namespace {

// Excel's column width is counted in characters of the default font: a digit of 7 pixels at
// 96 pixels an inch.
constexpr double kMillimetresPerCharacter = 25.4 * 7.0 / 96.0;
constexpr double kTitleFontSize = 14.0;
// The longest text a cell holds.
constexpr qsizetype kLongestCellText = 32767;
constexpr int kFirstDateYear = 1900;
constexpr int kLastDateYear = 9999;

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

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString& targetPath, QString title, QStringList filterLines,
                           QList<ReportColumn> columns, qint64 rowsPerSheet)
    : targetPath_(targetPath), title_(std::move(title)), filterLines_(std::move(filterLines)),
      columns_(std::move(columns)),
      rowsPerSheet_(qBound<qint64>(filterLines_.size() + 4, rowsPerSheet, kRowsPerSheet))
{
    const QFileInfo target(targetPath_);
    file_.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral(".XXXXXX"));
    if (!file_.open())
        fail(file_.errorString());
    file_.close();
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
    formats_.heading = workbook_add_format(workbook_);
    format_set_bold(formats_.heading);
    format_set_bottom(formats_.heading, LXW_BORDER_THIN);
    for (const ReportColumn& column : columns_) {
        formats_.detail.append(cellFormat(column.format, false));
        formats_.total.append(cellFormat(column.format, true));
    }
}

// One format for each look: the library caches the index of a format only when no equal one
// came before, and would seek an equal one's for every cell again.
lxw_format* XlsxWorkbook::cellFormat(FieldFormat format, bool bold)
{
    const QString look = QString::fromLatin1(numberFormat(format)) + (bold ? u'b' : u' ');
    if (lxw_format* made = formats_.byLook.value(look))
        return made;
    lxw_format* cell = workbook_add_format(workbook_);
    format_set_num_format(cell, numberFormat(format));
    if (bold)
        format_set_bold(cell);
    formats_.byLook.insert(look, cell);
    return cell;
}

void XlsxWorkbook::startSheet()
{
    ++sheets_;
    const QByteArray name = QStringLiteral("Planilha%1").arg(sheets_).toUtf8();
    sheet_ = workbook_add_worksheet(workbook_, name.constData());
    if (!sheet_)
        fail(QStringLiteral("não foi possível criar a planilha"));
    for (qsizetype column = 0; column < columns_.size(); ++column) {
        const auto index = static_cast<lxw_col_t>(column);
        check(worksheet_set_column(sheet_, index, index,
                                   columns_[column].widthMm / kMillimetresPerCharacter, nullptr));
    }
    check(worksheet_write_string(sheet_, 0, 0, utf8(title_).constData(), formats_.title));
    row_ = 0;
    for (const QString& line : filterLines_)
        check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(++row_), 0,
                                     utf8(line).constData(), nullptr));
    row_ += 2; // a blank row before the labels
    headingRow_ = row_;
    for (qsizetype column = 0; column < columns_.size(); ++column)
        check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_),
                                     static_cast<lxw_col_t>(column),
                                     utf8(columns_[column].label).constData(), formats_.heading));
    lastRows_ << row_ + 1;
    worksheet_freeze_panes(sheet_, static_cast<lxw_row_t>(headingRow_ + 1), 0);
}

void XlsxWorkbook::finishSheet()
{
    check(worksheet_autofilter(sheet_, static_cast<lxw_row_t>(headingRow_), 0,
                               static_cast<lxw_row_t>(row_),
                               static_cast<lxw_col_t>(columns_.size() - 1)));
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
}

lxw_format* XlsxWorkbook::formatOf(qsizetype column) const
{
    return kind_ == RowKind::Total ? formats_.total[column] : formats_.detail[column];
}

void XlsxWorkbook::writeText(qsizetype column, const QString& text)
{
    written(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_),
                                   static_cast<lxw_col_t>(column), utf8(text).constData(),
                                   formatOf(column)));
}

void XlsxWorkbook::writeNumber(qsizetype column, double value)
{
    written(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row_),
                                   static_cast<lxw_col_t>(column), value, formatOf(column)));
}

void XlsxWorkbook::writeDate(qsizetype column, const QDate& date)
{
    if (!date.isValid() || date.year() < kFirstDateYear || date.year() > kLastDateYear) {
        writeText(column, date.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    lxw_datetime day{date.year(), date.month(), date.day(), 0, 0, 0.0};
    written(worksheet_write_datetime(sheet_, static_cast<lxw_row_t>(row_),
                                     static_cast<lxw_col_t>(column), &day, formatOf(column)));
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
    // A new file is readable by all, as the other exports' are; a file replaced keeps its own.
    const QFileInfo target(targetPath_);
    file_.setPermissions(target.exists() ? target.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file_.fileName()).toStdString(),
                            QFile::encodeName(targetPath_).toStdString(), error);
    if (error)
        failWriting(error.value(), LXW_NO_ERROR);
    file_.setAutoRemove(false);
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
    const QString reason = FileWriteReason(file_, systemError);
    if (reason != file_.errorString())
        fail(reason);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        fail(FileWriteReason(file_, EFBIG));
    fail(QStringLiteral("o arquivo gravado ficou incompleto"));
}

// The system's reason when it is one of those told in Portuguese, else the library's.
void XlsxWorkbook::failWriting(int systemError, int libraryError) const
{
    const QString reason = FileWriteReason(file_, systemError);
    if (reason != file_.errorString() || libraryError == LXW_NO_ERROR)
        fail(reason);
    fail(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(libraryError))));
}

void XlsxWorkbook::fail(const QString& reason) const
{
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                          .arg(QDir::toNativeSeparators(targetPath_), reason));
}

} // namespace qr
