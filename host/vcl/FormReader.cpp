/*
 * Builds a form or data module from XML definitions. A definition is read in one pass: components
 * are created and plain properties written as their elements come, while properties that name
 * another component are queued with their source and line. The two entry points keep the same
 * order: apply the definitions, resolve the queue, leave the loading scope, then announce the load
 * to the components touched. One DefinitionReader serves one root, and its queue and touched list
 * span the definitions applied to it. A definition that cannot be applied raises EDefinitionError,
 * and what was already applied stays in place.
 */
#include "vcl/FormReader.h"

#include "vcl/ClassRegistry.h"
#include "vcl/Components.h"
#include "vcl/PropertyValue.h"
#include "vcl/TMethod.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>
#include <QXmlStreamReader>

namespace vcl {

namespace {

// Compares short names up the superclass chain, so an object also passes for any of its base
// classes.
bool isOfClass(const QObject* object, const QString& className)
{
    for (const QMetaObject* level = object->metaObject(); level; level = level->superClass()) {
        if (QString::fromLatin1(ShortClassName(level)) == className)
            return true;
    }
    return false;
}

QString describe(const QObject* component)
{
    return QStringLiteral("\"%1\" (%2)")
        .arg(component->objectName(), QString::fromLatin1(ShortClassName(component->metaObject())));
}

bool isComponentPointer(const QMetaType& type)
{
    return (type.flags() & QMetaType::PointerToQObject) != 0;
}

// Applies definitions to one root: components made and updated in the order they are written,
// settings written as they come, references kept until every definition has been applied.
class DefinitionReader {
public:
    // The root and the registry are held without ownership and must outlive the reader.
    DefinitionReader(QObject* root, const ClassRegistry& classes) : root_(root), classes_(classes)
    {
    }

    // `expectedClass` empty: the definition may be the root's class's or any base class's.
    void apply(const QByteArray& xml, const QString& source, const QByteArray& expectedClass)
    {
        // One reader may run through several definitions. Without the reset, the new text would be
        // taken as a continuation of the previous document.
        xml_.clear();
        xml_.addData(xml);
        source_ = source;
        if (!xml_.readNextStartElement())
            failXml();
        if (xml_.name() != u"definition")
            fail(QStringLiteral("o elemento raiz deve ser <definition>, não <%1>")
                     .arg(xml_.name().toString()));
        readDefinitionElement(expectedClass);
        // Reads on past the closing tag so that the parser also meets malformed text after it,
        // which the element loops would not reach.
        while (!xml_.atEnd())
            xml_.readNext();
        if (xml_.hasError())
            failXml();
    }

    // Because this runs last, a reference may name a component written further down, or one that
    // only a derived class's definition adds. References are written in queue order, so when two
    // definitions name a component for the same property, the later one wins. The first that
    // cannot be resolved throws and ends the pass.
    void resolveReferences()
    {
        for (const Reference& reference : references_)
            resolve(reference);
        references_.clear();
    }

    // Sends the event in the order the components were first touched, the root ahead of the
    // others.
    void announceLoaded()
    {
        QEvent loaded(LoadedEventType());
        // sendEvent delivers at once, so handling one event may destroy a component later in the
        // list. Its QPointer is then null and it is passed over.
        for (const auto& component : touched_) {
            if (component)
                QCoreApplication::sendEvent(component, &loaded);
        }
    }

private:
    // A component-valued property waiting for its value. Source and line are stored with it
    // because the parser has moved on by the time it is resolved, possibly to another definition.
    struct Reference {
        QPointer<QObject> target;
        QMetaProperty property;
        QString name;
        QString source;
        qint64 line;
    };

    // Adds the closing full stop itself, so `what` is passed without one.
    [[noreturn]] void failAt(const QString& source, qint64 line, const QString& what) const
    {
        throw EDefinitionError(
            QStringLiteral("Definição \"%1\", linha %2: %3.").arg(source).arg(line).arg(what));
    }

    // Reports the parser's current line, so it suits only errors found while reading; resolve uses
    // failAt with the stored line.
    [[noreturn]] void fail(const QString& what) const { failAt(source_, xml_.lineNumber(), what); }

    [[noreturn]] void failXml() const
    {
        fail(QStringLiteral("XML malformado: %1").arg(xml_.errorString()));
    }

    // A missing attribute reads as an empty string, so an empty name fails in the same way as no
    // name at all.
    QString requiredAttribute(const QString& attribute)
    {
        const QString value = xml_.attributes().value(attribute).toString();
        if (value.isEmpty())
            fail(QStringLiteral("o elemento <%1> exige o atributo \"%2\"")
                     .arg(xml_.name().toString(), attribute));
        return value;
    }

    void readDefinitionElement(const QByteArray& expectedClass)
    {
        const QString className = requiredAttribute(QStringLiteral("class"));
        // An embedded definition has to name exactly the class its resource belongs to. A base
        // class's name is refused there, although the root is of that class too.
        const bool belongs = expectedClass.isEmpty()
                                 ? isOfClass(root_, className)
                                 : className == QString::fromLatin1(expectedClass);
        if (!belongs)
            fail(QStringLiteral("a definição é da classe \"%1\", não de %2")
                     .arg(className, describe(root_)));
        // The name is optional: a derived class's definition without one keeps the name its base
        // gave, and one with a name replaces it. References of the form "root.name" are compared
        // with the final name, since they resolve afterwards.
        const QString name = xml_.attributes().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            root_->setObjectName(name);
        touch(root_);
        readContent(root_);
    }

    // Handles the children of one element. readNextStartElement returns false at that element's
    // end tag, so every branch has to consume its own child up to the child's end tag; otherwise
    // the loop would descend into the child or stop too early. It also returns false on a parse
    // error, which is why the error is checked after the loop.
    void readContent(QObject* component)
    {
        while (xml_.readNextStartElement()) {
            const auto element = xml_.name();
            if (element == u"property")
                readProperty(component);
            else if (element == u"component")
                readComponent(component);
            else if (element == u"inherited")
                readInherited();
            else
                fail(QStringLiteral("elemento desconhecido <%1>").arg(element.toString()));
        }
        if (xml_.hasError())
            failXml();
    }

    void readComponent(QObject* enclosing)
    {
        const QString className = requiredAttribute(QStringLiteral("class"));
        const QString name = requiredAttribute(QStringLiteral("name"));
        const ClassEntry* entry = classes_.Find(className.toLatin1());
        if (!entry)
            fail(QStringLiteral("classe desconhecida \"%1\"").arg(className));
        // Names are unique across the whole root, whatever the nesting, because references and
        // inherited elements find components by name alone. A component that a base definition
        // made is altered through <inherited>, not declared again.
        if (FindComponent(root_, name))
            fail(QStringLiteral("já existe um componente chamado \"%1\"").arg(name));
        // The component exists, named and parented, before its content is read, so nested
        // components can be placed inside it.
        QObject* component = make(*entry, enclosing, name);
        readContent(component);
    }

    QObject* make(const ClassEntry& entry, QObject* enclosing, const QString& name)
    {
        const bool isControl = entry.metaObject->inherits(&QWidget::staticMetaObject);
        // Checked before anything is created, since a QWidget can only have another widget as its
        // parent.
        if (isControl && !enclosing->isWidgetType())
            fail(QStringLiteral("o controle \"%1\" não pode estar dentro de %2, que não é um "
                                "controle")
                     .arg(name, describe(enclosing)));
        // The parent is null only for a non-visual component placed directly in the root. A
        // control gets the widget around it, and a non-visual component inside another component
        // gets that component.
        QObject* const parent = isControl || enclosing != root_ ? enclosing : nullptr;
        QObject* component = entry.create(root_, parent);
        if (!component)
            fail(QStringLiteral("a classe \"%1\" não criou o componente \"%2\"")
                     .arg(QString::fromLatin1(entry.name), name));
        // The name has to be set before the next steps: assignPublishedField looks up the field by
        // it.
        component->setObjectName(name);
        // Qt keeps a child added to a visible parent hidden until it is shown explicitly.
        if (auto* control = qobject_cast<QWidget*>(component);
            control && control->parentWidget() && control->parentWidget()->isVisible())
            control->show(); // made into a window already on screen
        assignPublishedField(component);
        touch(component);
        return component;
    }

    // A root that publishes a component under its name as a property (Q_PROPERTY(T* name
    // MEMBER name)) gets it there, as the platform fills a form's published fields.
    void assignPublishedField(QObject* component)
    {
        const QMetaObject* rootClass = root_->metaObject();
        const int index = rootClass->indexOfProperty(component->objectName().toLatin1());
        // Publishing is optional, so a root without such a property is no error.
        if (index < 0)
            return;
        const QMetaProperty field = rootClass->property(index);
        // A property that merely shares the component's name, such as a string or a read-only one,
        // is left alone.
        if (!field.isWritable() || !isComponentPointer(field.metaType()))
            return;
        const QMetaObject* fieldClass = field.metaType().metaObject();
        // Checked here so that the message can name both types. When the pointer type carries no
        // meta-object, the check is skipped.
        if (fieldClass && !component->metaObject()->inherits(fieldClass))
            fail(QStringLiteral("o campo \"%1\" é do tipo %2, não %3")
                     .arg(component->objectName(), QString::fromLatin1(ShortClassName(fieldClass)),
                          QString::fromLatin1(ShortClassName(component->metaObject()))));
        // The variant takes the field's own pointer type and copies the pointer from the given
        // address, hence `&component` and not `component`.
        field.write(root_, QVariant(field.metaType(), &component));
    }

    // Changes a component that already exists instead of making one. It is looked up from the
    // root, not from the enclosing element, so where the element is nested makes no difference.
    // The class attribute is optional and may name a base class.
    void readInherited()
    {
        const QString name = requiredAttribute(QStringLiteral("name"));
        QObject* component = FindComponent(root_, name);
        if (!component)
            fail(QStringLiteral("componente herdado desconhecido \"%1\"").arg(name));
        const QString className = xml_.attributes().value(QStringLiteral("class")).toString();
        if (!className.isEmpty() && !isOfClass(component, className))
            fail(QStringLiteral("o componente herdado %1 não é da classe \"%2\"")
                     .arg(describe(component), className));
        touch(component);
        readContent(component);
    }

    void readProperty(QObject* component)
    {
        const QString path = requiredAttribute(QStringLiteral("name"));
        const QStringList names = path.split(QLatin1Char('.'));
        // For "Font.Size" the loop reads Font from the component and makes that object the target,
        // and Size is then looked up on it. A name without a dot skips the loop.
        QObject* target = component;
        for (qsizetype i = 0; i + 1 < names.size(); ++i)
            target = subObject(target, names.at(i), path);
        const QMetaProperty property = findProperty(target, names.last(), path);
        if (!property.isWritable())
            fail(QStringLiteral("a propriedade \"%1\" de %2 não pode ser definida")
                     .arg(path, describe(component)));
        // Lists go first because their content is <item> elements, which readElementText below
        // would reject as unexpected.
        if (IsListProperty(property)) {
            write(target, property, path, listValue(property, path));
            return;
        }
        // Taken before the text is read, since reading moves the parser on to the end tag, which
        // may be on a later line.
        const qint64 line = xml_.lineNumber();
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            failXml();
        const QMetaType type = property.metaType();
        // The property's type decides what the text means: a handler name is looked up at once, a
        // component name is queued, an empty component property is written as null at once, and
        // other text is parsed as a value.
        if (type == QMetaType::fromType<TMethod>())
            write(target, property, path, QVariant::fromValue(handler(text)));
        else if (isComponentPointer(type) && !text.isEmpty())
            references_.append(Reference{target, property, text, source_, line});
        else if (isComponentPointer(type))
            write(target, property, path, QVariant(type, nullptr));
        else
            write(target, property, path, value(property, path, text));
    }

    QObject* subObject(QObject* owner, const QString& name, const QString& path)
    {
        const QMetaProperty property = findProperty(owner, name, path);
        // value<QObject*>() gives null both for a property that is not an object and for an object
        // property that holds nothing, so one check covers both.
        QObject* object = property.read(owner).value<QObject*>();
        if (!object)
            fail(QStringLiteral("\"%1\" em %2 não é um objeto com propriedades")
                     .arg(name, describe(owner)));
        return object;
    }

    // Finds properties of base classes too, but the name has to match in case. The message quotes
    // the whole path, as written in the definition.
    QMetaProperty findProperty(const QObject* target, const QString& name, const QString& path)
    {
        const int index = target->metaObject()->indexOfProperty(name.toLatin1().constData());
        if (index < 0)
            fail(QStringLiteral("propriedade desconhecida \"%1\" em %2")
                     .arg(path, describe(target)));
        return target->metaObject()->property(index);
    }

    QVariant listValue(const QMetaProperty& property, const QString& path)
    {
        // An element without items gives an empty list, which is converted like any other.
        QStringList items;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"item")
                fail(QStringLiteral("a lista \"%1\" só aceita elementos <item>, não <%2>")
                         .arg(path, xml_.name().toString()));
            // Consumes the item up to its end tag, so the loop goes on with the next sibling. A
            // nested element raises a parser error, which ends the loop and is reported below it.
            items.append(xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
        }
        if (xml_.hasError())
            failXml();
        QString problem;
        QVariant list = ListPropertyValue(property, items, problem);
        if (!list.isValid())
            fail(QStringLiteral("valor inválido para \"%1\": %2").arg(path, problem));
        return list;
    }

    QVariant value(const QMetaProperty& property, const QString& path, const QString& text)
    {
        QString problem;
        QVariant parsed = ParsePropertyValue(property, text, problem);
        // An invalid variant is the sign of refusal, and `problem` then says why.
        if (!parsed.isValid())
            fail(QStringLiteral("valor inválido para \"%1\": %2").arg(path, problem));
        return parsed;
    }

    // Handler names are looked up on the root's own class first: a derived form's handler takes
    // the place of its base's handler of the same name.
    TMethod handler(const QString& name)
    {
        // An empty element yields a default TMethod instead of an unknown-handler error.
        if (name.isEmpty())
            return {};
        const TMethod found = FindMethod(root_, name.toLatin1());
        if (!found.isAssigned())
            fail(
                QStringLiteral("manipulador desconhecido \"%1\" em %2").arg(name, describe(root_)));
        return found;
    }

    // For values written while reading, so a refusal is reported at the parser's current line.
    // resolve calls writeValue directly because its line is the stored one.
    void write(QObject* target, const QMetaProperty& property, const QString& path,
               const QVariant& value)
    {
        QString raised;
        if (writeValue(target, property, value, raised))
            return;
        if (!raised.isEmpty())
            fail(QStringLiteral("a propriedade \"%1\" de %2 recusou o valor: %3")
                     .arg(path, describe(target), raised));
        fail(QStringLiteral("a propriedade \"%1\" de %2 não aceitou o valor")
                 .arg(path, describe(target)));
    }

    // False when the property did not take the value; `raised` then holds the message of a
    // setter that refused it by raising (a query told to open with no database), so that
    // failure too names the definition and the line.
    static bool writeValue(QObject* target, const QMetaProperty& property, const QVariant& value,
                           QString& raised)
    {
        try {
            return property.write(target, value);
        } catch (const rtl::EAbort&) {
            // A silent abort is not a refused value: it passes on unchanged instead of becoming a
            // definition error.
            throw;
        } catch (const rtl::Exception& failure) {
            raised = failure.message();
            if (raised.endsWith(QLatin1Char('.')))
                raised.chop(1); // the sentence the failure is told in ends it
            return false;
        }
    }

    void resolve(const Reference& reference)
    {
        // The target was destroyed after its reference was queued, so there is nothing left to
        // set.
        if (!reference.target)
            return;
        QObject* found = findReferenced(reference.name);
        if (!found)
            failAt(reference.source, reference.line,
                   QStringLiteral("componente desconhecido \"%1\"").arg(reference.name));
        const QMetaObject* wanted = reference.property.metaType().metaObject();
        // Tested before writing, so that a component of the wrong class is reported with both
        // types and not just as a refused value.
        if (wanted && !found->metaObject()->inherits(wanted))
            failAt(reference.source, reference.line,
                   QStringLiteral("%1 não é do tipo %2 que \"%3\" pede")
                       .arg(describe(found), QString::fromLatin1(ShortClassName(wanted)),
                            QString::fromLatin1(reference.property.name())));
        QString raised;
        if (writeValue(reference.target, reference.property,
                       QVariant(reference.property.metaType(), &found), raised))
            return;
        if (!raised.isEmpty())
            failAt(
                reference.source, reference.line,
                QStringLiteral("a propriedade \"%1\" recusou \"%2\": %3")
                    .arg(QString::fromLatin1(reference.property.name()), reference.name, raised));
        failAt(reference.source, reference.line,
               QStringLiteral("a propriedade \"%1\" não aceitou \"%2\"")
                   .arg(QString::fromLatin1(reference.property.name()), reference.name));
    }

    // "name" is a component of the root, or a root itself; "root.name" a component of the root
    // of that name (this one or a global one, like the shared data module).
    QObject* findReferenced(const QString& name) const
    {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            // The root's own components come first, so one of them hides a global root of the same
            // name.
            if (QObject* own = FindComponent(root_, name))
                return own;
            return FindGlobalRoot(name);
        }
        // Only the first dot splits the name. For "Orders.Query", a root called Orders is searched
        // for Query; failing that, a component Orders of this root is searched for its part Query;
        // failing that, the global roots are tried. Once the first half matches, the search ends
        // there, even when the second half is not found.
        if (name.left(dot) == root_->objectName())
            return FindComponent(root_, name.mid(dot + 1));
        // "component.part": a part that a component of this root owns (a query's data set).
        if (QObject* own = FindComponent(root_, name.left(dot)))
            return FindComponent(own, name.mid(dot + 1));
        return FindGlobalComponent(name);
    }

    // Keeps the first position and no duplicates, so a component changed by several definitions is
    // announced once.
    void touch(QObject* component)
    {
        if (!touched_.contains(component))
            touched_.append(component);
    }

    QObject* root_;
    const ClassRegistry& classes_;
    QXmlStreamReader xml_;
    QString source_;
    QList<Reference> references_;
    QList<QPointer<QObject>> touched_;
};

QString definitionResource(const QMetaObject* metaObject)
{
    return QStringLiteral(":/forms/%1.xml").arg(QString::fromLatin1(ShortClassName(metaObject)));
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDefinitionError(QStringLiteral("Definição \"%1\": não pôde ser lida: %2.")
                                   .arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

void ReadComponentDefinitions(QObject* root, const ClassRegistry& classes)
{
    // The walk goes from the root's class up to QObject, and prepending reverses it. Base
    // definitions are thus applied first, and derived ones find the base's components in place and
    // can overwrite their properties.
    QList<const QMetaObject*> levels;
    for (const QMetaObject* level = root->metaObject(); level; level = level->superClass())
        levels.prepend(level);
    DefinitionReader reader(root, classes);
    {
        // The inner block ends the loading state before the events go out. References are resolved
        // inside it, because writing them runs setters as well.
        const LoadingScope loading(root);
        for (const QMetaObject* level : levels) {
            const QString resource = definitionResource(level);
            if (QFile::exists(resource))
                reader.apply(readResource(resource), resource, ShortClassName(level));
        }
        reader.resolveReferences();
    }
    // Reached only when everything was applied: an exception closes the scope and skips the
    // events.
    reader.announceLoaded();
}

void ReadDefinition(QObject* root, const QByteArray& xml, const QString& source,
                    const ClassRegistry& classes)
{
    DefinitionReader reader(root, classes);
    {
        // Same order as in ReadComponentDefinitions, for a single text that may name the root's
        // class or one of its bases.
        const LoadingScope loading(root);
        reader.apply(xml, source, {});
        reader.resolveReferences();
    }
    reader.announceLoaded();
}

} // namespace vcl
