#pragma once

#include "Dialler.h"
#include "ModemDialler.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

namespace platform {

// The dialler of this machine, chosen at the dial: the modem on the port of
// the settings; else a mobile broadband modem NetworkManager manages (its
// ports belong to ModemManager and are not probed); else the first serial
// or USB port whose modem answers "AT". Without any, the dial fails with
// error 633.
class SystemDialler : public Dialler {
    Q_OBJECT
public:
    struct Choices {
        QDBusConnection bus = QDBusConnection::systemBus();
        ModemTools tools = systemModemTools();
        std::function<QString()> findModem; // default: platform::findModem()
    };
    SystemDialler();
    explicit SystemDialler(Choices choices);
    ~SystemDialler() override;

    void dial(const DialParameters &parameters) override;
    void hangUp(int waitSeconds) override;
    bool lineUp() const override { return chosen_ && chosen_->lineUp(); }

    // The dialler the last dial went through; none before a dial or without a modem.
    const Dialler *chosen() const { return chosen_.get(); }

private:
    Choices choices_;
    std::unique_ptr<Dialler> chosen_;
};

} // namespace platform
