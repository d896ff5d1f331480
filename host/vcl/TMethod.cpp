/*
 * Finds handlers by name through Qt's meta-object data and calls them by index. A lookup walks the
 * class chain upwards and returns the object with the absolute index of the match, which stays
 * valid in classes derived from the one that declares it. The call compares the argument count
 * first, because the meta-call reads the argument array without checking its length.
 */
#include "vcl/TMethod.h"

namespace vcl {

QMetaMethod TMethod::method() const
{
    if (!isAssigned())
        return {};
    return Data->metaObject()->method(MethodIndex);
}

QByteArray TMethod::name() const
{
    return method().name();
}

namespace {

TMethod findFrom(QObject* object, const QMetaObject* cls, const QByteArray& name)
{
    for (const QMetaObject* level = cls; level; level = level->superClass()) {
        const int first = level->methodOffset();
        const int last = level->methodCount() - 1; // methodCount includes the bases' methods
        // Indexes run on from the bases: with 5 inherited methods and 3 own ones, this visits 7,
        // 6, 5. Signals and slots are passed over.
        for (int i = last; i >= first; --i) {
            const QMetaMethod m = level->method(i);
            if (m.methodType() == QMetaMethod::Method && m.name() == name)
                return TMethod{object, i};
        }
    }
    return {};
}

} // namespace

TMethod FindMethod(QObject* object, const QByteArray& name)
{
    if (!object)
        return {};
    return findFrom(object, object->metaObject(), name);
}

TMethod FindInheritedMethod(QObject* object, const QMetaObject* cls, const QByteArray& name)
{
    // `cls` must be the calling handler's own class; the object's most derived class could lead
    // back to the same handler.
    if (!object || !cls || !cls->superClass())
        return {};
    return findFrom(object, cls->superClass(), name);
}

void detail::invokeChecked(const TMethod& handler, int argumentCount, void** argv)
{
    const QMetaMethod m = handler.method();
    if (m.parameterCount() != argumentCount) {
        throw rtl::Exception(
            QStringLiteral("O manipulador '%1' espera %2 argumento(s), recebeu %3.")
                .arg(QString::fromLatin1(m.name()))
                .arg(m.parameterCount())
                .arg(argumentCount));
    }
    QMetaObject::metacall(handler.Data, QMetaObject::InvokeMetaMethod, handler.MethodIndex, argv);
}

} // namespace vcl
