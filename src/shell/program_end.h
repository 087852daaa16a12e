#pragma once
// Ending the program at once, from wherever the user asks for it (the login's cancel button, a
// failed connection at login, the exit menu item): no question, no closing of the open
// dialogs. Code that goes on after a call that may end the program checks ProgramEnded() and
// stops, since the event loops only return once the running handler has returned.

#include <functional>

// Ends the program: closes the shared connection, hides every window and leaves the event loop
// with exit code 0.
void EndProgram();

// Whether EndProgram has been called.
bool ProgramEnded();

// For tests: while one lives, EndProgram only counts its calls (and ProgramEnded() reports
// them), so a test can see the program end and go on.
class ProgramEndInterceptor {
public:
    ProgramEndInterceptor();
    ~ProgramEndInterceptor();
    ProgramEndInterceptor(const ProgramEndInterceptor&) = delete;
    ProgramEndInterceptor& operator=(const ProgramEndInterceptor&) = delete;

    int calls() const { return m_calls; }

private:
    friend void EndProgram();
    int m_calls = 0;
};
