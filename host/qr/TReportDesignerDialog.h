#pragma once

#include "qr/ReportRequest.h"

#include "vcl/TMethod.h"

#include <QObject>
#include <QString>

#include <optional>

namespace qr {

// The report screen's runner of reports. For the chosen report it builds the parameter list its
// query declares, raises BeforeGetQueryParams on the window's thread so the screen can check its
// filter and fill the list, then runs the query off that thread to the output asked for.
//
// The handler's shape is `(db::TParams* Params, bool& Value)`, no sender. Value comes in true;
// a handler that sets it false cancels the run quietly. A failure raised inside the handler
// (rtl::EAbort included, as the host's error routine raises) cancels the run before any query
// and reaches the caller unchanged.
//
// The dialog belongs to its Qt owner, the report screen (as rpddPadrao). The parameter list the
// handler gets is the run's, valid for the call only.
class TReportDesignerDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        vcl::TMethod BeforeGetQueryParams READ BeforeGetQueryParams WRITE SetBeforeGetQueryParams)
    Q_PROPERTY(QString ConnectionName READ ConnectionName WRITE SetConnectionName)
    Q_PROPERTY(QString Dialect READ Dialect WRITE SetDialect)

public:
    enum class Output { Preview, Print, Pdf, Csv, Xlsx };

    Q_INVOKABLE explicit TReportDesignerDialog(QObject* owner = nullptr);

    const vcl::TMethod& BeforeGetQueryParams() const { return beforeGetQueryParams_; }
    void SetBeforeGetQueryParams(const vcl::TMethod& handler) { beforeGetQueryParams_ = handler; }
    // The Qt connection (on the window's thread) whose database the reports read; a run opens a
    // connection of its own with the same settings. Empty: the default connection.
    const QString& ConnectionName() const { return connectionName_; }
    void SetConnectionName(const QString& name) { connectionName_ = name; }
    // The dialect whose query runs ("sqlite", "firebird", ...); empty: the connection's driver
    // tells.
    const QString& Dialect() const { return dialect_; }
    void SetDialect(const QString& dialect) { dialect_ = dialect; }

    // The report's parameters, as its query for the connection's dialect declares them (in order
    // of first appearance, each once), with the values the event's handler wrote. Nothing when
    // the handler set Value false.
    std::optional<ReportRequest> Prepare(const ReportDefinition& report);
    // Prepare, then the report to `output`; `path` names the PDF, CSV or XLSX file. True when the
    // report came out whole, false when the handler or the user cancelled. A failure of the run
    // raises ReportError.
    bool Run(const ReportDefinition& report, Output output, const QString& path = {});

private:
    QWidget* window() const;

    vcl::TMethod beforeGetQueryParams_;
    QString connectionName_;
    QString dialect_;
};

} // namespace qr
