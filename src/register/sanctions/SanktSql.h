#pragma once

// The main-database statements of the sanctions dialogs. The acts-database
// statements (the list of a case's sanctions, sp_set_sank, the act mark, the
// deletion and the sums by kind) belong to platform/acts, in the dialect of
// whichever back end AKTConStr names.
namespace reg::sanktsql {

// The sum columns of a case; -1 stands for an empty column.
inline constexpr const char* RxQuery3 =
    "select coalesce(s.sum_mek,-1) mek, coalesce(s.sum_mee,-1) mee, coalesce(s.sum_ekmp,-1) "
    "ekmp,\r"
    "coalesce(s.smo_mee,-1) s_mee, coalesce(s.smo_ekmp,-1) s_ekmp\r"
    "from stacion s where s.id_ill=:id_ill";

// The sum column of one kind (%COLUMN: SUM_MEK, SUM_MEE or SUM_EKMP) set to
// what the acts database holds for the case; an empty :s_sum empties it.
inline constexpr const char* RxQuery2SetSum =
    "update stacion s set s.%COLUMN=:s_sum where s.id_ill=:id_ill";

// The expertise code of a case.
inline constexpr const char* upExpert = "update stacion\r"
                                        " set expert=:exp\r"
                                        "where id_ill=:id_ill";

// Closing empties the sum columns of the kinds the list no longer holds:
// this head, the clauses "s.sum_mek=null" and so on, and the tail.
inline constexpr const char* RxQuery2CloseHead = "update stacion s set \r";
inline constexpr const char* RxQuery2CloseTail = "where s.id_ill=:id_ill";

} // namespace reg::sanktsql
