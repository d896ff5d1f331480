#include "gul/Pesqlista.h"

#include "db/TDataSet.h"
#include "db/TDataSource.h"
#include "gul/CodeList.h"
#include "gul/Consiste.h"
#include "gul/ListChooserDialog.h"
#include "gul/LookupReadWait.h"
#include "gul/TBtnPesquisa.h"
#include "rtl/Exception.h"

#include <string_view>
#include <utility>

namespace Pesqlista {

namespace {

Chooser& currentChooser()
{
    static Chooser chooser = &gul::ChooseInListDialog;
    return chooser;
}

struct Title {
    rtl::AnsiString caption;
    rtl::AnsiString notRegistered;
};

Title splitTitle(const rtl::AnsiString& title)
{
    const std::string_view text = title.bytes();
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos)
        return {title, rtl::AnsiString::fromUtf8("Nenhum registro cadastrado.")};
    return {rtl::AnsiString(text.substr(0, bar)), rtl::AnsiString(text.substr(bar + 1))};
}

db::TDataSet& openDataSetOf(db::TDataSource* source)
{
    if (!source || !source->DataSet())
        throw rtl::Exception(QStringLiteral("A pesquisa não tem conjunto de dados para oferecer."));
    db::TDataSet& dataSet = *source->DataSet();
    gul::LookupReadWait::ReadAside(&dataSet);
    dataSet.Open();
    return dataSet;
}

// The lookup buttons that name the source (one of the source's owner's).
QList<gul::TBtnPesquisa*> buttonsNaming(const db::TDataSource& source)
{
    QList<gul::TBtnPesquisa*> naming;
    if (const QObject* owner = source.parent()) {
        for (gul::TBtnPesquisa* button : owner->findChildren<gul::TBtnPesquisa*>()) {
            if (button->DataSource() == &source)
                naming.append(button);
        }
    }
    return naming;
}

// What to say of a source with no row: the text of the lookup button that names it, for the
// button knows what it looks up; the title's own text where no button names the source.
rtl::AnsiString emptyText(const db::TDataSource& source, const rtl::AnsiString& notRegistered)
{
    for (const gul::TBtnPesquisa* button : buttonsNaming(source)) {
        if (!button->EmptyError().isEmpty())
            return button->EmptyError();
    }
    return notRegistered;
}

} // namespace

Chooser CurrentChooser()
{
    return currentChooser();
}

Chooser SetChooser(Chooser chooser)
{
    if (!chooser)
        chooser = &gul::ChooseInListDialog;
    return std::exchange(currentChooser(), std::move(chooser));
}

ScopedChooser::ScopedChooser(Chooser chooser) : previous_(SetChooser(std::move(chooser)))
{
}

ScopedChooser::~ScopedChooser()
{
    SetChooser(std::move(previous_));
}

bool PesquisaLista(db::TDataSource* source, const rtl::AnsiString& keyField,
                   const rtl::AnsiString& title, bool singleChoice, rtl::AnsiString& list,
                   const Chooser& chooser)
{
    db::TDataSet& dataSet = openDataSetOf(source);
    dataSet.FieldByName(keyField);
    const Title parts = splitTitle(title);
    if (dataSet.IsEmpty())
        Consiste::MensErro(emptyText(*source, parts.notRegistered), true);
    // The chooser is a copy held while it runs, so one that puts another in place does not
    // pull itself from under its own feet.
    const std::optional<QList<rtl::AnsiString>> picked =
        chooser(Lookup{&dataSet, keyField, parts.caption, singleChoice, gul::SplitCodes(list),
                       parts.notRegistered});
    if (!picked)
        return false;
    list = gul::JoinCodes(*picked);
    for (gul::TBtnPesquisa* button : buttonsNaming(*source))
        button->ShowList(list);
    return true;
}

} // namespace Pesqlista
