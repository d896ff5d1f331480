/*
 * Maps class names to the metaobject and factory of each class; the free functions work on one
 * shared registry.
 */
#include "vcl/ClassRegistry.h"

namespace vcl {

void ClassRegistry::Register(const QByteArray& name, const QMetaObject* metaObject,
                             ComponentFactory factory)
{
    // Replaces an entry of the same name, so one Unregister removes it whatever was registered
    // before.
    classes_.insert(name, ClassEntry{name, metaObject, std::move(factory)});
}

void ClassRegistry::Unregister(const QByteArray& name)
{
    classes_.remove(name);
}

const ClassEntry* ClassRegistry::Find(const QByteArray& name) const
{
    const auto it = classes_.constFind(name);
    // Points into the hash: a later Register or Unregister can invalidate it.
    return it == classes_.constEnd() ? nullptr : &it.value();
}

ClassRegistry& Classes()
{
    static ClassRegistry classes;
    return classes;
}

void RegisterClass(const QByteArray& name, const QMetaObject* metaObject, ComponentFactory factory)
{
    Classes().Register(name, metaObject, std::move(factory));
}

void UnregisterClass(const QByteArray& name)
{
    Classes().Unregister(name);
}

const ClassEntry* FindClass(const QByteArray& name)
{
    return Classes().Find(name);
}

QByteArray ShortClassName(const QMetaObject* metaObject)
{
    const QByteArray name = metaObject->className();
    // Without a colon lastIndexOf gives -1, so the whole name is kept.
    return name.mid(name.lastIndexOf(':') + 1);
}

} // namespace vcl
