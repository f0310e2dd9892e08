#pragma once
// The viewers of the credit transfers, the parameter changes and the money records:
//  - TCreditLogPanel: credit_transfers, highest id first; filter 0 the transfers from or to the
//    station, 1 every transfer; who made it, the station side, the kind (WIN, BET, Payout, Payin),
//    the credit type's name and the value as a whole number.
//  - TParamLogPanel: LOG_PARAM_C(1000) in the procedure's order; filter 3 (first) every change,
//    0 the station's own and those whose message begins "Playboard <its number>" followed by
//    anything but a digit, 1 the wheels', 2 the stations'.
//  - TMoneyLogPanel: MONETARY with its conversion row, highest id first; filter 0 the station's
//    records, 1 every record; the value in money, the currency, the credits, the kind by money type
//    and direction (one code table for IN and OUT) and OK or Error.
// The station's id, its number and the message pattern are bound values. The texts the queries
// make (WIN, BET, the money kinds, OK, Error, the credit type names) stay English; titles and
// column headers follow the menu language. Their titles ask for PAY, so PAY steps the filter.
//
// Threads: as TLogBase.
#include "menu/logs/TLogBase.h"

#include <string>

class TCreditLogPanel : public TLogBase {
public:
    TCreditLogPanel(gcn::Container* parent, int x, int y, int width, int height);
    int BuildQuery(bool forced) override;
    void SetCaptions() override;
    std::string TitleText() const;
};

class TParamLogPanel : public TLogBase {
public:
    TParamLogPanel(gcn::Container* parent, int x, int y, int width, int height);
    int BuildQuery(bool forced) override;
    void SetCaptions() override;
    std::string TitleText() const;
};

class TMoneyLogPanel : public TLogBase {
public:
    TMoneyLogPanel(gcn::Container* parent, int x, int y, int width, int height);
    int BuildQuery(bool forced) override;
    void SetCaptions() override;
    std::string TitleText() const;
    // The TRANSACTION_TYPE expression: the code table's lines for IN and for OUT.
    static std::string TransactionTypeSql();
};
