#pragma once
// What the game client asks of the round automaton ("GameSA1"): whether a master phase code means
// that the round must stand still, and whether the round stands in an error state. The game
// client's folder owns this interface so that it never includes the automaton; the automaton
// implements it beside being a module. Main thread (StandsInErrorState: any thread).
class IGameErrorTest {
public:
    static constexpr const char* kModuleName = "GameSA1";
    virtual ~IGameErrorTest() = default;
    virtual bool IsErrorState(int code) = 0;
    // Whether the round stands in one of its error states now (whatever the master's code says):
    // the client stays disabled until that state is left.
    virtual bool StandsInErrorState() const { return false; }
};
