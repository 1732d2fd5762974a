/*
 * Builds the fixed list of screens once and looks rows up in it by class name. Each row gives, in
 * order, the class name, the FormID, how the window is shown, the buttons tied to a right, whether
 * opening goes through the rights check and, optionally, the administrator-only mark. Callers
 * receive references and pointers into one constant list, so they need not copy a row to keep it.
 */
#include "data/ScreenTable.h"

namespace {
using R = Right;
using K = ScreenKind;

QList<ScreenDescription> makeTable()
{
    const auto s = [](const char* name) { return QString::fromLatin1(name); };
    // A row that stops after the fifth value leaves administratorOnly false; only TfrmImport sets
    // the sixth. The spelling of a button name differs between rows, CmdPrint for TfrmDent but
    // cmdPrint for TfrmPatAcc, so it cannot be carried over from a neighbouring row.
    return {
        {s("TfrmPatientCard"), 1001, K::StayOnTopWindow,
         {{R::Add, s("CmdNew")}, {R::Edit, s("CmdSave")}, {R::Delete, s("cmdDelete")}}, true},
        {s("TfrmPatAcc"), 1002, K::Tab, {{R::Print, s("CmdDesign")}, {R::Print, s("cmdPrint")}}, true},
        {s("TfrmHelth"), 1003, K::StayOnTopWindow, {}, true},
        {s("TfrmAddPayment"), 1004, K::Modal,
         {{R::Edit, s("CmdSave")}, {R::Print, s("CmdDesign")}, {R::Print, s("cmdPrint")}}, true},
        {s("TfrmAddLab"), 1004, K::Modal, {}, false},
        {s("Tfrminfo"), 1005, K::Window, {}, true},
        {s("TfrmUserPer"), 1006, K::Tab, {}, true},
        {s("TfrmAddNote"), 1007, K::StayOnTopWindow,
         {{R::Edit, s("CmdSave")}, {R::Print, s("CmdDesign")}, {R::Print, s("cmdPrint")}}, true},
        {s("TfrmAddApp"), 1008, K::StayOnTopWindow, {}, false},
        // Shares the rights row of the patient appointments; it empties the patient tables.
        {s("TfrmImport"), 1008, K::Window, {}, true, true},
        {s("TfrmDent"), 2001, K::Tab,
         {{R::Edit, s("CmdSave")}, {R::Print, s("CmdDesign")}, {R::Print, s("CmdPrint")},
          {R::Delete, s("cmdDelete")}},
         true},
        {s("TfrmAddToothInfo"), 2002, K::Window, {}, false},
        {s("TfrmMainEdt"), 2003, K::Tab, {}, true},
        {s("TfrmAppointment"), 2004, K::Tab, {{R::Print, s("CmdDesign")}, {R::Print, s("CmdPrint")}}, true},
        {s("TfrmAddTask"), 2005, K::Modal, {}, false},
        {s("TfrmClinicAcc"), 3001, K::Tab, {}, true},
        {s("TfrmMatAcc"), 4001, K::Tab,
         {{R::Add, s("CmdNew")}, {R::Print, s("CmdDesign")}, {R::Print, s("CmdPrint")},
          {R::Delete, s("cmdDelete")}},
         true},
        {s("TfrmLabAcc"), 4002, K::Tab,
         {{R::Add, s("CmdNew")}, {R::Print, s("CmdDesign")}, {R::Print, s("cmdPrint")},
          {R::Delete, s("cmdDelete")}},
         true},
        {s("TfrmLabEdit"), 4003, K::Tab, {}, true},
        {s("TfrmMed"), 5001, K::Tab,
         {{R::Add, s("CmdNew")}, {R::Print, s("CmdDesign")}, {R::Print, s("cmdPrint")},
          {R::Delete, s("CmdDelete")}},
         true},
        {s("TfrmPatSearch"), 5300, K::Window, {}, false},
        {s("TfrmDayAcc"), 6001, K::Tab, {}, true},
        {s("TfrmSumAcc"), 6002, K::Tab, {}, true},
        {s("TfrmSumPat"), 6002, K::Tab, {}, true},
        {s("TfrmAddDoc"), 20016, K::StayOnTopWindow, {}, false},
        {s("TfrmCamera"), 0, K::Window, {}, false},
        {s("TfrmAbout"), 0, K::Window, {}, false},
    };
}
} // namespace

const QList<ScreenDescription>& ScreenTable::all()
{
    // Filled on the first call and not changed afterwards, which keeps the pointers from find
    // valid.
    static const QList<ScreenDescription> table = makeTable();
    return table;
}

const ScreenDescription* ScreenTable::find(const QString& className)
{
    // An exact, case-sensitive comparison. The class name is the key because a FormID does not
    // single out a screen: 6002 belongs to both TfrmSumAcc and TfrmSumPat.
    for (const ScreenDescription& screen : all()) {
        if (screen.className == className)
            return &screen;
    }
    return nullptr;
}
