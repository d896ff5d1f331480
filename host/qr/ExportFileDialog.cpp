#include "qr/ExportFileDialog.h"

#include "qr/FolderViewModel.h"

#include "vcl/MessagePresenter.h"
#include "vcl/TApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <climits>
#include <unistd.h>

namespace qr {

namespace {

// The longest file name the folder's file system takes, in bytes; NAME_MAX when it does not say.
qsizetype longestName(const QString& folder)
{
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return longest > 0 ? qsizetype(longest) : qsizetype(NAME_MAX);
}

} // namespace

ExportFileDialog::ExportFileDialog(QWidget* parent, const QString& caption, const QString& path,
                                   const QString& filter)
    : QFileDialog(parent, caption, path, filter)
{
    setObjectName(QStringLiteral("dlgExportar"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setProxyModel(new FolderViewModel(this));
}

QString ExportFileDialog::nameProblem(const QString& path)
{
    const QFileInfo file(path);
    const qsizetype name = QFile::encodeName(file.fileName()).size();
    if (const qsizetype longest = longestName(file.absolutePath()); name > longest)
        return QStringLiteral("O nome do arquivo \"%1\" é longo demais: tem %2 bytes, e o sistema "
                              "aceita até %3. Escolha um nome mais curto.")
            .arg(file.fileName())
            .arg(name)
            .arg(longest);
    const qsizetype whole = QFile::encodeName(file.absoluteFilePath()).size();
    if (whole >= PATH_MAX)
        return QStringLiteral("O caminho do arquivo \"%1\" é longo demais: tem %2 bytes, e o "
                              "sistema aceita até %3. Escolha uma pasta ou um nome mais curto.")
            .arg(file.absoluteFilePath())
            .arg(whole)
            .arg(PATH_MAX - 1);
    return {};
}

// The file the name's edit holds, as Qt makes it: in the dialog's folder unless it names its own,
// with the default suffix when it has none. Qt's selectedFiles() leaves out a name it finds too
// long.
QString ExportFileDialog::typedPath() const
{
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text().trimmed() : QString();
    // Several names in quotes, or a folder's (ending in "/"), are Qt's to read.
    if (typed.isEmpty() || typed.contains(u'"') || typed.endsWith(u'/'))
        return selectedFiles().value(0);
    QString path = QDir::cleanPath(directory().absoluteFilePath(typed));
    if (QFileInfo(path).suffix().isEmpty() && !defaultSuffix().isEmpty())
        path += u'.' + defaultSuffix();
    return path;
}

bool ExportFileDialog::refusedName()
{
    const QString path = typedPath();
    const QString problem = path.isEmpty() ? QString() : nameProblem(path);
    if (problem.isEmpty())
        return false;
    if (vcl::TApplication* application = vcl::Application())
        application->Presenter().show(vcl::MessagePresenter::Kind::Error,
                                      application->Title().toUnicode(), problem);
    return true;
}

void ExportFileDialog::accept()
{
    if (refusedName())
        return;
    // A path typed key by key passes through folders that Qt selects in its list as it goes, and
    // one may stay selected: the Save button then opens that folder instead of taking the name.
    const QString typed = typedPath();
    if (!typed.isEmpty() && !QFileInfo(typed).isDir() && selectedFiles().value(0) != typed)
        selectFile(typed);
    QFileDialog::accept();
}

bool ExportFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers() == Qt::NoModifier && refusedName())
            return true;
    }
    return QFileDialog::eventFilter(watched, event);
}

void ExportFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    // Installed again on each showing: the same filter is kept once.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->installEventFilter(this);
}

} // namespace qr
