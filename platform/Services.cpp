/*
 * Holds the program's single set of services, built on first use, and hands out each service by
 * reference. The services that need widgets start out absent, and their accessors throw
 * logic_error until an override supplies them; the others have defaults. ServicesOverride swaps in
 * the non-null services it is given and, when destroyed, restores the whole previous set.
 */
#include "Services.h"

#include "CodePageRegistry.h"
#include "ModemDialUp.h"
#include "NetworkManagerDialUp.h"
#include "PppdRecord.h"
#include "RouteConnectivity.h"
#include "SystemDialler.h"

#include <stdexcept>

namespace platform {

namespace {

class SystemDiallers : public DiallerFactory {
public:
    std::unique_ptr<Dialler> create() override { return std::make_unique<SystemDialler>(); }
};

// A function-local static, built once on the first call and shared by every accessor and override
// after that. messages, fileDialogs, shell and keyInput are left null here.
Services &installed()
{
    // The services that need widgets come with the application object
    // (platform_widgets/ErrorReportingApplication.h).
    static Services services{
        .connectivity = std::make_shared<RouteConnectivity>(),
        .dialUpConnections = std::make_shared<SystemDialUp>(std::make_unique<NetworkManagerDialUp>(),
                                                            std::make_unique<ModemDialUp>(modemWorkFolder())),
        .codePageRegistry = std::make_shared<AbsentCodePageRegistry>(),
        .diallers = std::make_shared<SystemDiallers>(),
    };
    return services;
}

// Example: calling messages() before the application object exists throws "no message service
// installed: the application object brings it".
template <class T> T &present(const std::shared_ptr<T> &service, const char *name)
{
    if (!service)
        throw std::logic_error(std::string("no ") + name + " installed: the application object brings it");
    return *service;
}

template <class T>
void replace(std::shared_ptr<T> &slot, const std::shared_ptr<T> &replacement, std::shared_ptr<T> &previous)
{
    // previous records the slot even when replacement is null, so the destructor puts every slot
    // back as it was.
    previous = slot;
    // A null replacement keeps the installed service, so an override can replace only some
    // services.
    if (replacement)
        slot = replacement;
}

} // namespace

MessageService &messages() { return present(installed().messages, "message service"); }
// These four get defaults in installed(), and replace never writes a null into a slot, so they are
// used without the presence check.
Connectivity &connectivity() { return *installed().connectivity; }
DialUpConnections &dialUpConnections() { return *installed().dialUpConnections; }
FileDialogs &fileDialogs() { return present(installed().fileDialogs, "file dialogs"); }
Shell &shell() { return present(installed().shell, "shell"); }
KeyInput &keyInput() { return present(installed().keyInput, "key input"); }
CodePageRegistry &codePageRegistry() { return *installed().codePageRegistry; }
DiallerFactory &diallers() { return *installed().diallers; }

ServicesOverride::ServicesOverride(const Services &r)
{
    Services &s = installed();
    replace(s.messages, r.messages, previous_.messages);
    replace(s.connectivity, r.connectivity, previous_.connectivity);
    replace(s.dialUpConnections, r.dialUpConnections, previous_.dialUpConnections);
    replace(s.fileDialogs, r.fileDialogs, previous_.fileDialogs);
    replace(s.shell, r.shell, previous_.shell);
    replace(s.keyInput, r.keyInput, previous_.keyInput);
    replace(s.codePageRegistry, r.codePageRegistry, previous_.codePageRegistry);
    replace(s.diallers, r.diallers, previous_.diallers);
}

// Restores the whole set at once, so overrides must end in the reverse order of their creation.
// Ending an earlier one first would bring back its saved set over a later one.
ServicesOverride::~ServicesOverride() { installed() = previous_; }

} // namespace platform
