#pragma once

#include "rtl/Exception.h"
#include "vcl/ClassRegistry.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace vcl {

// A definition that cannot be applied; the message names the definition, the line and the
// unknown class, property, component or handler.
class EDefinitionError : public rtl::Exception {
public:
    using Exception::Exception;
};

// Applies to a root (a form or a data module) the definitions embedded for its class and for each
// of its base classes, base first: each is the resource ":/forms/<ClassName>.xml" of the package
// that holds the class. Classes without a definition are passed over. The root is loading
// (vcl::IsLoading) throughout, so no handler runs; references resolve at the end. The classes a
// definition names are made by `classes`.
void ReadComponentDefinitions(QObject* root, const ClassRegistry& classes = Classes());

// Applies one definition text to the root; `source` names it in error messages.
void ReadDefinition(QObject* root, const QByteArray& xml, const QString& source,
                    const ClassRegistry& classes = Classes());

} // namespace vcl
