/*
 * Builds dictionary windows from their descriptions and ties them to the rest of the program. A
 * name is looked up, checked against the user's rights level and joined with a set of callbacks,
 * through which the window asks for its rights and reports a written table. Registration gives the
 * registry one factory per description, and the factories run the same creation path, so the
 * rights are checked at each opening and not once at start-up.
 */
#include "dictionaries/dictionary_windows.h"

#include "dictionaries/dictionary_window.h"
#include "lists/dictionary_open.h"
#include "shell/mdi_menu_commands.h"

#include <memory>

namespace kv::dictionaries {

QWidget *createDictionaryWindow(const QString &name, QWidget *owner, const DictionaryEnvironment &environment)
{
    std::optional<DictionaryDescription> description = findDictionary(name);
    if (!description)
        return nullptr;
    const core::RightsContext rights = environment.rights ? environment.rights() : core::RightsContext{};
    // A dictionary of sets is kept from such a level set by set: the window refuses its set-up
    // sets ("ZA" of the markers); its other sets stay open.
    if (rights.Poziom.contains(u'D') && lists::dictionaryDenied(description->windowName())
        && description->setField.isEmpty())
        return nullptr;
    DictionaryServices services{
        .database = environment.database,
        .dialogs = environment.dialogs,
        .readOnly =
            [rightsOf = environment.rights] {
                // The rights are fetched inside the callback, so a user or database changed after
                // the window was made still counts.
                return core::UserReadOnly(rightsOf ? rightsOf() : core::RightsContext{}, QString(), 0);
            },
        .dictionaryChanged =
            [&windows = environment.windows, &state = environment.state](const QString &dictionary) {
                // Both objects are captured by reference and must outlive the window.
                lists::ComboRefreshBySlownik(dictionary, windows, state);
            },
        .noSetup =
            [rightsOf = environment.rights] {
                return rightsOf && rightsOf().Poziom.contains(u'D');
            },
    };
    const QString background = environment.readOnlyBackground ? environment.readOnlyBackground() : QString();
    auto *window = new DictionaryWindow(std::move(*description), std::move(services), background, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void registerDictionaryWindows(const DictionaryEnvironment &environment)
{
    // The factories outlive this call, so they share one copy of the environment; its reference
    // members still point at the caller's objects.
    const auto shared = std::make_shared<DictionaryEnvironment>(environment);
    for (const DictionaryDescription &d : dictionaryDescriptions()) {
        environment.windows.registerWindow(d.windowName(), [shared, name = d.windowName()](QWidget *owner) {
            return createDictionaryWindow(name, owner, *shared);
        });
    }
}

}  // namespace kv::dictionaries
