/*
 * Binds one TableWriter to each table a register fills, nine through the year database's
 * transaction and two through the acts database's. The constructor fixes each writer's table and
 * column list, and callers then fill rows by column name, as makeRegister does for the reports.
 * flush() passes over the writers in dependency order, and addCounts() reads their row counts into
 * a map the caller owns. Both walk a hand-written list of the members, so the two lists and the
 * declarations have to stay in step.
 */
#include "testdata/RegisterTables.h"

namespace testdata {

// Each list names the columns its writer handles; the names makeRegister passes to reports.set(),
// from REPN to D_ST, are all in the first one. The two databases have the same type, as do the two
// transactions, so the compiler would accept them swapped: each transaction has to be the one that
// belongs to the database before it. Only sanctions and expertises take the acts pair.
RegisterTables::RegisterTables(platform::fb::Database& year,
                               platform::fb::Transaction& yearTransaction,
                               platform::fb::Database& acts,
                               platform::fb::Transaction& actsTransaction)
    : reports(year, yearTransaction, "REPORTS",
              {"REPN",    "LPU",    "TIP_STAC",  "OPLAT",    "INOGOR",   "DATE_BEG", "DATE_END",
               "DATE_PR", "SUM_SF", "SUM_DBF",   "SUMM",     "SUMM_FF",  "SUMM_TF",  "SEE1",
               "SEE2",    "SEE3",   "DATE_PRIN", "WHO_PRIN", "FILE_OSH", "N_ST",     "D_ST"}),
      cases(
          year, yearTransaction, "STACION",
          {"ID_ILL",     "REPN",          "IDCASE",      "NUM_KARTA",  "NOMIB",       "FAMILY",
           "NAME",       "FATHER",        "DR",          "FIO",        "POL",         "VOZRAST",
           "VOZRASTM",   "SERIA",         "NUMBER",      "POLIS",      "POL_OBL",     "MCOD",
           "DOKUMENT",   "D_SERIA",       "D_NOMBER",    "RESP",       "OBL",         "RAION",
           "PUNCT",      "STRIT",         "HOUSE",       "COURP",      "FLAT",        "G_S",
           "F_OKSM",     "SOCIUM",        "KATEGOR",     "PENSION",    "VOV",         "OTDELENIE",
           "IN_STAC",    "OUT_STAC",      "IN_STAC_T",   "OUT_STAC_T", "NAPR_DIAG",   "STAC_DIAGS",
           "ACCOMP1",    "ACCOMP2",       "ACCOMP3",     "ACCOMP_L1",  "ACCOMP_L2",   "ACCOMP_L3",
           "COMP1",      "COMP2",         "COMP3",       "KOD_MESS",   "NAPRAVLEN",   "TRAVMA",
           "EMERGENCY",  "INTOXICAT",     "FIRST",       "RW_RESULT",  "AIDS_RESULT", "DISE_TIME",
           "DZ",         "BL1_START",     "BL1_END",     "BL1_FIRST",  "BL1_POL",     "BL1_VOZR",
           "BL1_POVOD",  "SRES_LECHEN",   "SISHOD_LECE", "MTLCNT",     "KDMTL",       "KDF",
           "OCNCOSTMTL", "COPALLCOSTMTL", "MTLCOSTMTL",  "DOPFOND",    "PR_NOV",      "VASEXP",
           "EXPERT",     "EKMP",          "SUM_MEK",     "SUM_MEE",    "SUM_EKMP",    "SMO_MEE",
           "SMO_EKMP"}),
      sheets(year, yearTransaction, "MTL",
             {"ID",           "ID_ILL",    "REPN",           "NOM_MTL",        "VIDMTL",
              "OPLAT",        "PROFILE",   "PR_OMS",         "PR_FED",         "OTDELENIE",
              "PODR",         "STAC_DIAG", "ACCOMP1",        "ACCOMP2",        "ACCOMP3",
              "ACCOMP_L1",    "ACCOMP_L2", "ACCOMP_L3",      "COMP1",          "COMP2",
              "COMP3",        "DREANIM",   "REANIM",         "KOD_MES",        "KOD_MES_IT",
              "KSG_ID",       "VMP_MET",   "UR_COST",        "URMES",          "STAN_OBSL",
              "STAN_LECEN",   "KASH_MES",  "RES_LECHEN",     "ISHOD_LECE",     "KURACIA",
              "EXTREN",       "INTENSIV",  "INTERRUPT",      "STARTD",         "FINISH",
              "KD",           "KDOMS",     "KDMES",          "KDSVMES",        "KDNOT",
              "KDFMTL",       "KDGUZO",    "MOD_KD",         "APPEND",         "APP_KD",
              "VR_SPEC",      "VR_FIO",    "IDDOKT",         "PRVS",           "OCNCOST",
              "COP1COST",     "COP2COST",  "COP3COST",       "OCNCOSTPOMES",   "OCNCOSTSVMES",
              "COSTINTENSIV", "COST_TRP",  "MOD_FFOMS_COST", "MOD_ZIZAD_COST", "MOD_TRAIN_COST",
              "ONECH_COST",   "DOPCOST",   "DETECT"}),
      services(year, yearTransaction, "MTLUSL",
               {"ID", "ID_ILL", "REPN", "NOM_MTL", "USLUG", "KOLVO", "STAGE", "DOKAZ"}),
      operations(year, yearTransaction, "OPERAT",
                 {"ID", "ID_ILL", "REPN", "NOM_MTL", "OPER", "ANAESTHES", "USLUG", "DATE_OPER",
                  "TIME_OPER", "FIO", "COST", "APP_ENDOK", "APP_KRIOG", "APP_LASER"}),
      leaves(year, yearTransaction, "OTPUSK", {"ID", "ID_ILL", "NOM_MTL", "NACH", "KON"}),
      diagnoses(year, yearTransaction, "DIAGS",
                {"ID", "MTL_ID", "NUM", "DIAG", "STATUS", "MES", "VR_ACTION"}),
      medicines(year, yearTransaction, "LEKAR",
                {"ID", "MTL_ID", "TNN", "MNN", "FORMA", "DOZ_VAL", "DOZ_ED", "KOL_VAL", "KOL_ED",
                 "DBEG", "DEND"}),
      parents(year, yearTransaction, "PARENTS",
              {"ID", "ID_ILL", "REPN", "FAMILY", "NAME", "FATHER", "DR", "POL", "SERIA", "NUMBER",
               "POLIS", "POL_OBL", "DOC_S", "DOC_N", "ADR", "OBL"}),
      sanctions(acts, actsTransaction, "SANK",
                {"S_CODE", "USL_OK", "ID_REPORT", "DATE_REPORT", "IDCASE", "MCOD", "SMO", "S_SUM",
                 "S_PENALTY", "S_TIP", "S_OSN", "S_COM", "S_IST", "SUMV", "PARAM_GROUP", "ID_AKT"}),
      expertises(acts, actsTransaction, "EXPERTISES", {"ID", "FOREIGNID", "ACTID"}) {}

// Sends the writers' rows on but commits neither transaction here; that stays with whoever owns
// them. An exception from one writer ends the loop, so the tables after it are not flushed in that
// call.
void RegisterTables::flush() {
    // The order of this list is the order of writing: reports come before the cases that carry
    // their REPN, cases before the sheets and other rows that carry their ID_ILL, and sheets
    // before diagnoses and medicines, which carry an MTL_ID. A new member goes after the table it
    // refers to; left out, it would not be flushed here.
    for (TableWriter* writer : {&reports, &cases, &sheets, &services, &operations, &leaves,
                                &diagnoses, &medicines, &parents, &sanctions, &expertises}) {
        writer->flush();
    }
}

// Adds to the map rather than replacing its values, so several sources can report into the same
// one. Calling it twice with the same map counts the same rows twice.
void RegisterTables::addCounts(std::map<QString, qint64>& rowsByTable) const {
    // The order has no effect here, since the map sorts by table name, but a writer missing from
    // the list would be missing from the totals.
    for (const TableWriter* writer : {&reports, &cases, &sheets, &services, &operations, &leaves,
                                      &diagnoses, &medicines, &parents, &sanctions, &expertises}) {
        // operator[] starts an unknown table at 0. With 100 already under MTL and 40 rows written
        // here, the entry becomes 140.
        rowsByTable[writer->table()] += writer->rowsWritten();
    }
}

} // namespace testdata
