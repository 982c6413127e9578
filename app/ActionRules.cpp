/*
 * Derives each ruled action's enabled flag from one ActionRuleInputs snapshot. Every flag includes
 * !transferRunning, so a running transfer disables all sixteen; the other terms keep a window from
 * opening twice, or over a missing table or an empty folder.
 */
#include "ActionRules.h"

namespace app {

ActionStates evaluateActionRules(const ActionRuleInputs &in)
{
    const bool f = in.transferRunning;
    ActionStates s;
    s.connect = !in.connected && !in.dialUpOpen && !f;
    s.refresh = !f;
    s.send = !f && !in.ordersFolderEmpty;
    s.invoice = !f && !in.invoicesFolderEmpty;
    s.order = !in.orderOpen && !f && in.priceTableExists;
    s.price = !f;
    s.priceFull = !in.priceOpen && !f && in.priceTableExists;
    s.newPrice = !in.newPriceOpen && !f && in.priceTableExists;
    s.tools = !in.toolsOpen && !f;
    s.reference = !f && !in.referencesFolderEmpty;
    s.archive = !f && !in.archiveFolderEmpty && !in.archiveOpen;
    s.prescription = !f && !in.prescriptionsOpen;
    s.outboundn = !f && !in.priceOpen;
    s.outboundnOrder = !f;
    s.tableItems = !f;
    s.proposal = !f && in.priceTableExists && in.archiveTablesExist && !in.proposalOpen;
    return s;
}

} // namespace app
