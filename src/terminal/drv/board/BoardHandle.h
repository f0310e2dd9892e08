#pragma once
// What the coin boards' handles have in common: the money acceptor holds either board's driver
// as a board::TBoardDriver and CoinBoard.h's functions dispatch on its kind.
namespace board {

class TBoardDriver {
public:
    enum class Kind { Velto, BrexaV6 };
    explicit TBoardDriver(Kind kind) : mKind(kind) {}
    virtual ~TBoardDriver() = default;
    TBoardDriver(const TBoardDriver&) = delete;
    TBoardDriver& operator=(const TBoardDriver&) = delete;
    Kind BoardKind() const { return mKind; }

private:
    const Kind mKind;
};

} // namespace board
