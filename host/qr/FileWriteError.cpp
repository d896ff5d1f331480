/*
 * Finds the Portuguese text for a failed write by trying three sources in turn: the system error
 * number, the free space where the file goes, and last the file object's own error text.
 */
#include "qr/FileWriteError.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace qr {

namespace {

QString reasonOfSystemError(int systemError)
{
    switch (systemError) {
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
    case EFBIG:
        return QStringLiteral("o arquivo passou do tamanho que o sistema permite");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão para gravar nessa pasta");
    case EIO:
        return QStringLiteral("houve um erro de entrada e saída no disco");
    default:
        // An empty text means this number has no wording here, so FileWriteReason goes on to its
        // next source.
        return {};
    }
}

} // namespace

QString FileWriteReason(const QFileDevice& file, int systemError)
{
    if (QString reason = reasonOfSystemError(systemError); !reason.isEmpty())
        return reason;
    // The folder is asked rather than the file, which may not exist under its name yet.
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() == 0)
        return reasonOfSystemError(ENOSPC);
    return file.errorString();
}

} // namespace qr
