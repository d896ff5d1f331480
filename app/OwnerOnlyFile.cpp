#include "OwnerOnlyFile.h"

#include "rtl/Exception.h"

#include <QFile>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

void OwnerOnlyFile::create(const QString& fileName)
{
    QFile file(fileName);
    if (file.exists())
        throw rtl::Exception(
            QStringLiteral("O arquivo '%1' já existe; ele não será substituído.").arg(fileName));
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
