/*
 * Creates files with owner-only access or narrows the access of existing ones, throwing when the
 * file system refuses. The functions share nothing but the permission masks below.
 */
#include "OwnerOnlyFile.h"

#include "rtl/Exception.h"

#include <QFile>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A mask, not a mode to set: keepToOwner intersects it with what the file already has.
constexpr QFileDevice::Permissions kOwnersOwn =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kGroupAndOthers =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

void OwnerOnlyFile::create(const QString& fileName)
{
    QFile file(fileName);
    if (file.exists())
        throw rtl::Exception(
            QStringLiteral("O arquivo '%1' já existe; ele não será substituído.").arg(fileName));
    // NewOnly makes the open itself fail if the file has appeared since the check above, so
    // nothing is overwritten. The mode goes with the creation, leaving no moment with wider
    // access.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw rtl::Exception(QStringLiteral("Não foi possível criar o arquivo '%1': %2")
                                 .arg(fileName, file.errorString()));
}

void OwnerOnlyFile::restrict(const QString& fileName)
{
    if (!QFile::setPermissions(fileName, kOwnerOnly))
        throw rtl::Exception(
            QStringLiteral("Não foi possível restringir o acesso ao arquivo '%1'.").arg(fileName));
}

void OwnerOnlyFile::keepToOwner(const QString& fileName, const QString& why)
{
    const QFileDevice::Permissions permissions = QFile::permissions(fileName);
    if (!(permissions & kGroupAndOthers))
        return;
    // The intersection can only take away: 0640 becomes 0600, 0750 becomes 0700, and a read-only
    // 0440 becomes 0400, still without write access.
    if (!QFile::setPermissions(fileName, permissions & kOwnersOwn))
        throw rtl::Exception(QStringLiteral("O arquivo '%1' %2 e outros usuários têm acesso a ele; "
                                            "não foi possível restringi-lo ao dono (chmod 600).")
                                 .arg(fileName, why));
}
