/*
 * Marks roots as loading and finds components by name, below one root or across a shared list of
 * roots. LoadingScope sets the mark as a dynamic property and IsLoading searches up the parents,
 * so a marked root covers its whole tree. The list's guarded pointers turn null when a root is
 * destroyed.
 */
#include "vcl/Components.h"

#include <QPointer>
#include <QVariant>

namespace vcl {

namespace {
constexpr const char* kLoadingProperty = "_vclLoading";

QList<QPointer<QObject>>& globalRoots()
{
    static QList<QPointer<QObject>> roots;
    return roots;
}
} // namespace

bool IsLoading(const QObject* component)
{
    for (const QObject* o = component; o; o = o->parent()) {
        if (o->property(kLoadingProperty).toBool())
            return true;
    }
    return false;
}

LoadingScope::LoadingScope(QObject* root)
    : root_(root), wasLoading_(root->property(kLoadingProperty).toBool())
{
    root_->setProperty(kLoadingProperty, true);
}

LoadingScope::~LoadingScope()
{
    // Restoring the earlier value lets scopes nest: an inner one leaves the mark set for the
    // outer.
    root_->setProperty(kLoadingProperty, wasLoading_);
}

QEvent::Type LoadedEventType()
{
    // Each registration yields a new number, so the static keeps one for all callers.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QObject* FindComponent(QObject* root, const QString& name)
{
    if (!root || name.isEmpty())
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject*>(name, Qt::FindChildrenRecursively);
}

void RegisterGlobalRoot(QObject* root)
{
    auto& roots = globalRoots();
    roots.removeAll(nullptr);
    if (!roots.contains(root))
        roots.append(root);
}

void UnregisterGlobalRoot(QObject* root)
{
    globalRoots().removeAll(root);
}

QObject* FindGlobalRoot(const QString& name)
{
    for (const auto& root : globalRoots()) {
        if (root && root->objectName() == name)
            return root;
    }
    return nullptr;
}

QObject* FindGlobalComponent(const QString& path)
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return FindGlobalRoot(path);
    QObject* root = FindGlobalRoot(path.left(dot));
    // Only the first dot splits: "A.B.C" looks for "B.C" within A.
    return root ? FindComponent(root, path.mid(dot + 1)) : nullptr;
}

} // namespace vcl
