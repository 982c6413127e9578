/*
 * Builds an order proposal from a drug's order history and the price list. It first picks the
 * price column the settings choose and reads one fact row per drug code from the price list. It
 * then counts each drug's orders per calendar month over the chosen months. Drugs ordered often
 * enough get a proposed quantity: the monthly average rounded up, less what is already in the
 * order. Lines are sorted for display, and their sum is priced to the cent.
 */
#include "OrderProposal.h"

#include "NumberText.h"
#include "OrderPricing.h"
#include "Rounding.h"

#include "config/SettingsAccessors.h"
#include "tables/Table.h"

#include "schema/PriceFields.h"

#include <algorithm>
#include <cmath>

namespace ordering {

QString chosenPriceField(tables::Table &prices, const config::SettingsAccessors &settings)
{
    bool isInteger = false;
    // A markup text that is no integer skips straight to ActiveField.
    const int markup = settings.GetActivePercent().trimmed().toInt(&isInteger);
    if (isInteger) {
        const QString field = priceFieldForMarkup(markup, settings.GetDeltaEx());
        // Returns the name as the table spells it rather than the built text.
        if (prices.hasField(field))
            return prices.field(field).name();
    }
    const QString fallback = settings.GetActiveField();
    return prices.hasField(fallback) ? prices.field(fallback).name() : QString();
}

PriceFactsByDrug readPriceFacts(tables::Table &prices, const QString &priceField,
                                const std::function<bool(std::int64_t)> &wanted)
{
    PriceFactsByDrug facts;
    const tables::Field code = prices.field(schema::price::kCodePst);
    const tables::Field name = prices.findField(schema::price::kName);
    const tables::Field firm = prices.findField(schema::price::kFirm);
    const tables::Field zak = prices.findField(schema::price::kZak);
    const tables::Field qnt = prices.findField(schema::price::kQnt);
    const tables::Field price = priceField.isEmpty() ? tables::Field() : prices.findField(priceField);
    const bool filtered = prices.isFiltered();
    // The filter is turned off for the walk and restored after it. Every row is therefore read,
    // whatever the view shows.
    prices.setFiltered(false);
    prices.forEachVisible([&](std::uint32_t recno) {
        const std::int64_t drug = code.asInteger();
        // Codes the caller does not want, and repeat rows of a code already read, are skipped. The
        // first row of each code is the one kept.
        if ((wanted && !wanted(drug)) || facts.contains(drug))
            return;
        PriceFacts row;
        row.recno = recno;
        if (name.isValid())
            row.name = name.asString().trimmed();
        if (firm.isValid())
            row.firm = firm.asString().trimmed();
        row.inOrder = numberOrZero(zak);
        if (price.isValid() && !price.isNull())
            row.price = price.asFloat();
        if (qnt.isValid() && !qnt.isNull())
            row.stock = qnt.asFloat();
        facts.insert(drug, row);
    });
    prices.setFiltered(filtered);
    return facts;
}

QDate proposalStart(const QDate &today, int months)
{
    const QDate first(today.year(), today.month(), 1);
    // Example: months 6 with today in the 5th month gives the first day of the 12th month of the
    // year before. That span is six calendar months, today's included.
    return first.addMonths(-(months - 1));
}

int proposedQuantity(double orderedInMonths, int months, double inOrder)
{
    if (months <= 0)
        return 0;
    // A hair above a whole number from adding decimals is no further package.
    const double monthly = std::ceil(orderedInMonths / months - 1e-9);
    // Example: 13 over 6 months gives 2.17, rounded up to 3. With 1 already in the order the
    // result is 2.
    return int(std::max(0.0, monthly - inOrder));
}

std::vector<ProposalLine> proposeOrder(const OrderHistory &history, const PriceFactsByDrug &prices, int months,
                                       const QDate &today)
{
    // Months outside 1..24 are clamped first. Every index below then fits the monthly vector.
    months = std::clamp(months, kMinProposalMonths, kMaxProposalMonths);
    const QDate start = proposalStart(today, months);
    const int firstMonth = start.year() * 12 + start.month() - 1;
    std::vector<ProposalLine> lines;
    for (auto drug = history.cbegin(); drug != history.cend(); ++drug) {
        ProposalLine line;
        line.drug = drug.key();
        line.monthly.assign(std::size_t(months), 0.0);
        std::vector<double> quantities;
        double total = 0;
        for (const DrugOrder &order : drug->orders) {
            if (order.date < start || order.date > today)
                continue;
            // Months are counted as year*12+month, so the index is 0 for the start month and
            // months-1 for today's month, even across a year boundary.
            const int month = order.date.year() * 12 + order.date.month() - 1 - firstMonth;
            line.monthly[std::size_t(month)] += order.quantity;
            quantities.push_back(order.quantity);
            total += order.quantity;
        }
        line.orders = int(quantities.size());
        // Drugs with fewer orders in the span are dropped and get no line.
        if (line.orders < kMinProposalOrders)
            continue;
        line.usual = medianQuantity(std::move(quantities));
        const auto row = prices.constFind(line.drug);
        line.inPrice = row != prices.cend();
        if (line.inPrice) {
            line.row = *row;
            line.name = row->name;
            line.firm = row->firm;
            // Only drugs in the price list get a proposed quantity; the others keep 0.
            line.proposed = proposedQuantity(total, months, row->inOrder);
        } else {
            line.name = drug->name;
            line.firm = drug->firm;
        }
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end(), [](const ProposalLine &a, const ProposalLine &b) {
        if (a.inPrice != b.inPrice)
            return a.inPrice;
        // Equal names fall back to the drug code, so the order of lines does not depend on the
        // history's hash order.
        const int byName = QString::localeAwareCompare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.drug < b.drug;
    });
    return lines;
}

double proposalSum(const std::vector<ProposalLine> &lines)
{
    double sum = 0;
    for (const ProposalLine &line : lines)
        if (line.inPrice && line.proposed > 0)
            sum += line.proposed * line.row.price.value_or(0);
    return roundToCents(sum);
}

} // namespace ordering
