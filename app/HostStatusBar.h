#pragma once

#include "gul/DatabaseSettings.h"

#include <QStatusBar>
#include <QUrl>

#include <functional>

class QLabel;
class QToolButton;

// The frame's status bar: at the left what the host has to say ("Pronto", where the last export
// went, with "Abrir pasta" to open its folder), then the codes the active screen's lists hold, and
// at the right who works, in which branch, on which database. Nothing here asks anything: a
// script never meets a window of it.
class HostStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit HostStatusBar(QWidget* parent = nullptr);

    void ShowSession(const QString& operatorCode, const QString& branch,
                     const gul::DatabaseSettings& database);
    // The file an export wrote; "Abrir pasta" then opens the folder it stands in.
    void ShowFileWritten(const QString& path);
    // An export the operator cancelled: "Exportação cancelada", in place of an earlier file.
    void ShowExportCancelled();
    // "Pronto" again: a new run leaves nothing of an earlier one (its file, its error).
    void ShowReady();
    // The active screen's chosen codes ("Empresa: 01, 03 · Centro de Custo: 0002"), or none.
    void ShowChosen(const QString& summary);

    QString Message() const;
    QString Chosen() const;
    QString Session() const;

    // What opens a folder: the desktop's file manager by default (QDesktopServices).
    using FolderOpener = std::function<void(const QUrl& folder)>;
    void SetFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }

    // How the status bar names a database: its kind and where it is, never a user or a password
    // (an ODBC connection string, which may hold one, is not shown).
    static QString DescribeDatabase(const gul::DatabaseSettings& database);

private:
    void showPlain(const QString& text);

    QLabel* message_;
    QToolButton* openFolderButton_;
    QLabel* chosen_;
    QLabel* session_;
    QUrl writtenFolder_;
    FolderOpener openFolder_;
};
