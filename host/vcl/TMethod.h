#pragma once

#include "rtl/Exception.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <type_traits>

namespace vcl {

// A method pointer: one published handler (a Q_INVOKABLE method) of an object, usually the form
// whose definition bound it by name. Events (OnClick, OnExit, OnKeyPress, OnCreate, ...) are
// properties of this type.
struct TMethod {
    QPointer<QObject> Data;
    int MethodIndex = -1;

    bool isAssigned() const { return Data && MethodIndex >= 0; }
    QMetaMethod method() const;
    QByteArray name() const;

    friend bool operator==(const TMethod& a, const TMethod& b)
    {
        return a.Data == b.Data && a.MethodIndex == b.MethodIndex;
    }
};

// The published method of that name on the object's class, the most derived class first, so a
// derived form's handler wins over its base's handler of the same name. Unassigned when none.
TMethod FindMethod(QObject* object, const QByteArray& name);

// The same method as the base class of `cls` declares it: lets a derived handler call the base
// one by name when it was not written as a plain C++ call.
TMethod FindInheritedMethod(QObject* object, const QMetaObject* cls, const QByteArray& name);

namespace detail {
void invokeChecked(const TMethod& handler, int argumentCount, void** argv);
}

// Calls the handler with the arguments, each passed as the lvalue the handler's parameter binds to
// (a `char& Key` parameter writes back into the caller's char). Does nothing when unassigned.
// Failures raised by the handler pass through to the caller unchanged.
template <typename... Args> void Invoke(const TMethod& handler, Args&... args)
{
    if (!handler.isAssigned())
        return;
    void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(&args))...};
    detail::invokeChecked(handler, static_cast<int>(sizeof...(Args)), argv);
}

} // namespace vcl

Q_DECLARE_METATYPE(vcl::TMethod)
