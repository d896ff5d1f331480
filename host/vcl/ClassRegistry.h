#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <functional>
#include <type_traits>

namespace vcl {

// Makes a component of a registered class. `owner` is the root whose definition asks for it;
// `parent` is the control it stands in (null for a non-visual component, whose Qt parent is then
// the owner).
using ComponentFactory = std::function<QObject*(QObject* owner, QObject* parent)>;

struct ClassEntry {
    QByteArray name;
    const QMetaObject* metaObject = nullptr;
    ComponentFactory create;
};

// The classes a definition may name, each with the factory that makes its components. The form
// reader and the application's form factory take one (the class factory, as Qt's form builder
// takes its widget factory); by default it is Classes(), where the units of the packages register
// their classes when they initialise and take them out when they finalise. A copy is a registry of
// its own.
class ClassRegistry {
public:
    void Register(const QByteArray& name, const QMetaObject* metaObject, ComponentFactory factory);
    void Unregister(const QByteArray& name);
    const ClassEntry* Find(const QByteArray& name) const;

private:
    QHash<QByteArray, ClassEntry> classes_;
};

// The registry of the packages' classes.
ClassRegistry& Classes();

// Register, take out and find in Classes().
void RegisterClass(const QByteArray& name, const QMetaObject* metaObject, ComponentFactory factory);
void UnregisterClass(const QByteArray& name);
const ClassEntry* FindClass(const QByteArray& name);

// Registers T under its Delphi-style name with the usual factory: a control is made with the
// widget it stands in as parent, a non-visual component with its owner as parent.
template <typename T> void RegisterClass(const QByteArray& name)
{
    RegisterClass(name, &T::staticMetaObject, [](QObject* owner, QObject* parent) -> QObject* {
        if constexpr (std::is_base_of_v<QWidget, T>)
            return new T(qobject_cast<QWidget*>(parent ? parent : owner));
        else
            return new T(owner);
    });
}

// The name a class goes by in the registry and in definitions: its C++ name without the
// namespace ("gul::TBtnPesquisa" is "TBtnPesquisa").
QByteArray ShortClassName(const QMetaObject* metaObject);

} // namespace vcl
