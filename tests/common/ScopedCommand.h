#pragma once
// A test's own handler for a command for as long as it lives; the handler that was registered
// before (or none) comes back afterwards, so later tests see the program's own.
#include "CommandTable.h"

#include <functional>

namespace vv::test {

class ScopedCommand {
public:
    ScopedCommand(CommandTable& table, const QString& name, CommandTable::Handler handler)
        : table_(table), name_(name), before_(table.handler(name))
    {
        table_.add(name_, std::move(handler));
    }
    ScopedCommand(CommandTable& table, const QString& name, std::function<void()> handler)
        : ScopedCommand(table, name, CommandTable::Handler([h = std::move(handler)](int) { h(); }))
    {
    }
    ~ScopedCommand()
    {
        if (before_)
            table_.add(name_, before_);
        else
            table_.remove(name_);
    }
    ScopedCommand(const ScopedCommand&) = delete;
    ScopedCommand& operator=(const ScopedCommand&) = delete;

private:
    CommandTable& table_;
    QString name_;
    CommandTable::Handler before_;
};

} // namespace vv::test
