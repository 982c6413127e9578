#pragma once

namespace app {

// What the enabling rules of the main window's actions look at.
struct ActionRuleInputs {
    bool connected = false; // the platform reports an internet connection
    // From the connection wait to the end of the transfer window: every window
    // over a working-folder table stays closed, the transfer replaces them.
    bool transferRunning = false;
    bool dialUpOpen = false; // child "Дозвон"
    bool orderOpen = false; // child "ЗАКАЗ"
    bool priceOpen = false; // child "ПРАЙС"
    bool newPriceOpen = false; // child "НОВЫЕ ПОСТУПЛЕНИЯ"
    bool toolsOpen = false; // child "Настройки"
    bool archiveOpen = false; // child "Архив"
    bool prescriptionsOpen = false; // child "Рецепты"
    bool ordersFolderEmpty = true;
    bool invoicesFolderEmpty = true;
    bool referencesFolderEmpty = true;
    bool archiveFolderEmpty = true;
    bool priceTableExists = false; // price folder + "price.dbf"
    bool archiveTablesExist = false; // archive folder + "Archiv.dbf" and "ArchivPos.dbf"
    bool proposalOpen = false; // child "ПРЕДЛОЖЕНИЕ"
};

// The actions that have a rule; all others stay enabled.
struct ActionStates {
    bool connect = true;
    bool refresh = true;
    bool send = true;
    bool invoice = true;
    bool order = true;
    bool price = true;
    bool priceFull = true;
    bool newPrice = true;
    bool tools = true;
    bool reference = true;
    bool archive = true;
    bool prescription = true;
    bool outboundn = true;
    bool outboundnOrder = true;
    bool tableItems = true; // the reference and invoice menus' tables
    bool proposal = true; // "Предложить заказ..."

    bool operator==(const ActionStates &) const = default;
};

ActionStates evaluateActionRules(const ActionRuleInputs &in);

} // namespace app
