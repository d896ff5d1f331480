#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

// Components are QObjects: the object name is the component's name and the Qt parent frees it.
// A control's Qt parent is the control it stands in; a non-visual component's is its root (the
// form or data module whose definition made it). A root's components are found by name below it.

namespace vcl {

// True while a definition is being applied to the root above `component`: no handler runs then.
bool IsLoading(const QObject* component);

// Marks a root as loading for its lifetime.
class LoadingScope {
public:
    explicit LoadingScope(QObject* root);
    ~LoadingScope();
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    QObject* root_;
    bool wasLoading_;
};

// The event a definition sends every component it made or updated once the whole definition is
// applied and the root is loading no more: a component settles there what needs all its settings
// in place (an item index given before the items, say).
QEvent::Type LoadedEventType();

// The component of that name below the root (the root itself when the name is its own).
QObject* FindComponent(QObject* root, const QString& name);

// Roots that other definitions may name in a reference "root.component": the shared data module,
// the application's forms. A root registers itself while it lives.
void RegisterGlobalRoot(QObject* root);
void UnregisterGlobalRoot(QObject* root);
QObject* FindGlobalRoot(const QString& name);
// "dtmDBGeral.adcGeral", or a root's own name.
QObject* FindGlobalComponent(const QString& path);

} // namespace vcl
