/*
 * Keeps one handler per name in a hash, where a second add under a name replaces the first.
 * CommandRegistrations records each name it adds so that removeAll can take them out again.
 */
#include "CommandTable.h"

namespace vv {

void CommandTable::add(const QString& name, Handler handler)
{
    handlers_.insert(name, std::move(handler));
}

void CommandTable::add(const QString& name, std::function<void()> handler)
{
    // The plain handler is wrapped so that it drops the argument.
    add(name, Handler([h = std::move(handler)](int) { h(); }));
}

void CommandTable::remove(const QString& name)
{
    handlers_.remove(name);
}

void CommandRegistrations::add(const QString& name, CommandTable::Handler handler)
{
    table_.add(name, std::move(handler));
    names_ << name;
}

void CommandRegistrations::add(const QString& name, std::function<void()> handler)
{
    table_.add(name, std::move(handler));
    names_ << name;
}

void CommandRegistrations::removeAll()
{
    // Removal goes by name alone, so a name that another object has since re-registered is removed
    // too.
    for (const QString& name : std::as_const(names_))
        table_.remove(name);
    names_.clear();
}

bool CommandTable::run(const QString& name, int argument) const
{
    // A copy: the handler may replace or remove its own command while it runs.
    const Handler handler = handlers_.value(name);
    // An unknown name yields an empty std::function, so nothing runs.
    if (!handler)
        return false;
    handler(argument);
    return true;
}

} // namespace vv
