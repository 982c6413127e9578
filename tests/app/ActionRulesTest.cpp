/*
 * Table-driven check of app::evaluateActionRules. Each case starts from inputs under which every
 * action is enabled, changes one or two inputs, and lists only the actions that must then be off.
 * The expected ActionStates is a default value with that list applied. It is compared with the
 * result as a whole, so any field switched off or left on wrongly fails the case. Cases are named
 * by their labels.
 */
#include "app/ActionRules.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using app::ActionRuleInputs;
using app::ActionStates;

// Everything present, nothing open, no connection: every action enabled.
ActionRuleInputs ready()
{
    // The four folders are marked non-empty and both table checks true. The other inputs
    // (transfer, connection, open windows) keep their defaults, which the "nothing open" case
    // relies on to leave every action enabled.
    ActionRuleInputs in;
    in.ordersFolderEmpty = in.invoicesFolderEmpty = in.referencesFolderEmpty = in.archiveFolderEmpty = false;
    in.priceTableExists = true;
    in.archiveTablesExist = true;
    return in;
}

// Plain function pointers: the captureless lambdas in kCases convert to them, so the table is a
// constant aggregate.
struct RuleCase {
    const char *label;
    void (*change)(ActionRuleInputs &);
    void (*expect)(ActionStates &); // what differs from all enabled
};

const RuleCase kCases[] = {
    {"nothing open", [](ActionRuleInputs &) {}, [](ActionStates &) {}},
    // Every window over a table the transfer replaces stays closed, the tool
    // button "Прайс" and the narcotics order included.
    {"transfer running", [](ActionRuleInputs &in) { in.transferRunning = true; },
     [](ActionStates &s) {
         // A running transfer turns off this whole set at once. The "while connected" case below
         // expects the same set, so being connected adds nothing once a transfer runs.
         s.connect = s.refresh = s.send = s.invoice = s.order = s.price = s.priceFull = s.newPrice = s.tools =
             s.reference = s.archive = s.prescription = s.outboundn = s.outboundnOrder = s.tableItems = s.proposal =
                 false;
     }},
    {"connected", [](ActionRuleInputs &in) { in.connected = true; }, [](ActionStates &s) { s.connect = false; }},
    {"dial-up window open", [](ActionRuleInputs &in) { in.dialUpOpen = true; },
     [](ActionStates &s) { s.connect = false; }},
    {"orders folder empty", [](ActionRuleInputs &in) { in.ordersFolderEmpty = true; },
     [](ActionStates &s) { s.send = false; }},
    {"invoices folder empty", [](ActionRuleInputs &in) { in.invoicesFolderEmpty = true; },
     [](ActionStates &s) { s.invoice = false; }},
    {"references folder empty", [](ActionRuleInputs &in) { in.referencesFolderEmpty = true; },
     [](ActionStates &s) { s.reference = false; }},
    {"archive folder empty", [](ActionRuleInputs &in) { in.archiveFolderEmpty = true; },
     [](ActionStates &s) { s.archive = false; }},
    {"no price table", [](ActionRuleInputs &in) { in.priceTableExists = false; },
     [](ActionStates &s) { s.order = s.priceFull = s.newPrice = s.proposal = false; }},
    {"no archive tables", [](ActionRuleInputs &in) { in.archiveTablesExist = false; },
     [](ActionStates &s) { s.proposal = false; }},
    {"proposal open", [](ActionRuleInputs &in) { in.proposalOpen = true; },
     [](ActionStates &s) { s.proposal = false; }},
    {"order window open", [](ActionRuleInputs &in) { in.orderOpen = true; }, [](ActionStates &s) { s.order = false; }},
    {"price window open excludes the narcotics price", [](ActionRuleInputs &in) { in.priceOpen = true; },
     [](ActionStates &s) { s.priceFull = s.outboundn = false; }},
    {"new arrivals open", [](ActionRuleInputs &in) { in.newPriceOpen = true; },
     [](ActionStates &s) { s.newPrice = false; }},
    {"settings open", [](ActionRuleInputs &in) { in.toolsOpen = true; }, [](ActionStates &s) { s.tools = false; }},
    {"archive open", [](ActionRuleInputs &in) { in.archiveOpen = true; }, [](ActionStates &s) { s.archive = false; }},
    {"prescriptions open", [](ActionRuleInputs &in) { in.prescriptionsOpen = true; },
     [](ActionStates &s) { s.prescription = false; }},
    {"transfer running while connected",
     [](ActionRuleInputs &in) {
         in.transferRunning = true;
         in.connected = true;
     },
     [](ActionStates &s) {
         s.connect = s.refresh = s.send = s.invoice = s.order = s.price = s.priceFull = s.newPrice = s.tools =
             s.reference = s.archive = s.prescription = s.outboundn = s.outboundnOrder = s.tableItems = s.proposal =
                 false;
     }},
};

class ActionRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ActionRules, EnableExactlyWhatTheRulesAllow)
{
    ActionRuleInputs in = ready();
    // The case's change is applied on top of ready(); its expectation is applied to a default
    // ActionStates, so expect names only what becomes false.
    GetParam().change(in);
    ActionStates expected;
    GetParam().expect(expected);
    // Equality covers every field, and the label identifies the failing case in the message.
    EXPECT_TRUE(app::evaluateActionRules(in) == expected) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionRules, ::testing::ValuesIn(kCases), kx::testsupport::byLabel);

} // namespace
