/*
 * Raises failures as exceptions; a fatal stop first writes its console text.
 */
#include "io/Failure.h"

#include "io/Console.h"

void fatalStop(std::string_view consoleText, int status)
{
    Console::write(consoleText);
    throw FatalStop{status};
}

void failReachedEof()
{
    throw FailureMessage{"reached EOF"};
}
