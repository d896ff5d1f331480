#include "vcl/ClassRegistry.h"

#include <QHash>

namespace vcl {

namespace {
QHash<QByteArray, ClassEntry>& registry()
{
    static QHash<QByteArray, ClassEntry> classes;
    return classes;
}
} // namespace

void RegisterClass(const QByteArray& name, const QMetaObject* metaObject, ComponentFactory factory)
{
    registry().insert(name, ClassEntry{name, metaObject, std::move(factory)});
}

void UnregisterClass(const QByteArray& name)
{
    registry().remove(name);
}

const ClassEntry* FindClass(const QByteArray& name)
{
    const auto it = registry().constFind(name);
    return it == registry().constEnd() ? nullptr : &it.value();
}

QByteArray ShortClassName(const QMetaObject* metaObject)
{
    const QByteArray name = metaObject->className();
    return name.mid(name.lastIndexOf(':') + 1);
}

} // namespace vcl
