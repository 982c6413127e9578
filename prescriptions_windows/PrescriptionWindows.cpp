/*
 * Opens the prescriptions grid window and hooks the edit button of its name column to a drug
 * picker. The chosen drug's name, code and two component fields are then written into the current
 * prescription. If the window's constructor throws, the error is shown and nullptr is returned.
 * PrescrNameButtonClick acts only on an open table. It first commits any grid edit, then edits and
 * posts the prescription.
 */
#include "PrescriptionWindows.h"

#include "uPharmComp.h"
#include "uPrescrFrm.h"

#include "errors/KxError.h"
#include "grid/DBGrid.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "schema/PrescriptionFields.h"
#include "tables/Table.h"
#include "windows/MainFrmServices.h"

namespace prescriptions_windows {

namespace f = schema::prescr;

TPrescrFrm *OpenPrescriptionsWindow(windows::MainFrmServices &main, const QString &caption, const QString &tablePath)
{
    TPrescrFrm *window = nullptr;
    try {
        window = new TPrescrFrm(main, main.childParent(), caption, tablePath);
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error), main.childParent());
        return nullptr;
    }
    grid::DBGrid *grid = window->dbGrid();
    // A negative column means the grid shows no name field; the window then opens with no edit
    // button and no handler.
    const int column = window->FindColumn(f::kName);
    if (column >= 0) {
        grid->setColumnEditButton(column, true, true);
        // editButtonClick fires for any column that has a button, so the clicked column's field is
        // checked by name, ignoring case. The lambda holds main by reference, so main must outlive
        // the window.
        QObject::connect(grid, &grid::DBGrid::editButtonClick, window, [&main, window](int clicked) {
            if (window->dbGrid()->columnFieldName(clicked).compare(f::kName, Qt::CaseInsensitive) == 0)
                PrescrNameButtonClick(main, *window);
        });
    }
    main.showChild(window);
    return window;
}

void PrescrNameButtonClick(windows::MainFrmServices &main, TPrescrFrm &window)
{
    tables::Table *prescriptions = window.table();
    if (!prescriptions || !prescriptions->isOpen())
        return;
    try {
        if (!window.dbGrid()->commitPendingEdit())
            return;
        // An empty table with no record being inserted has nothing to fill.
        if (prescriptions->isEmpty() && !prescriptions->isEditing())
            return;
        TPharmComp picker(main, main.folder(windows::WorkFolder::Prescriptions));
        if (!picker.hasDrugTable())
            return;
        const QString name = prescriptions->field(f::kName).asString();
        // The picker starts on the drug whose name matches exactly; an empty name leaves it where
        // it opened.
        if (!name.isEmpty())
            picker.locateDrug(name);
        if (picker.showModal() != TPharmComp::ModalResult::OK)
            return;
        tables::Table &drugs = *picker.drugTable();
        if (drugs.isEmpty())
            return;
        // Edit is called only when not already editing, so a record being inserted stays an
        // insert.
        if (!prescriptions->isEditing())
            prescriptions->edit();
        prescriptions->field(f::kName).setValue(drugs.field(f::kName).value());
        // The drug's kDrug field goes into the prescription's kCodePST field.
        prescriptions->field(f::kCodePST).setValue(drugs.field(f::kDrug).value());
        prescriptions->field(f::kComponent1).setValue(drugs.field(f::kComponent1).value());
        prescriptions->field(f::kComponent2).setValue(drugs.field(f::kComponent2).value());
        prescriptions->post();
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error), &window);
    }
}

} // namespace prescriptions_windows
