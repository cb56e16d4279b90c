/*
 * Turns failures into exceptions: fatalStop prints before throwing, failReachedEof leaves printing
 * to the catcher.
 */
#include "io/Failure.h"

#include "io/Console.h"

void fatalStop(Console& console, std::string_view consoleText, int status)
{
    console.write(consoleText);
    throw FatalStop{status};
}

void failReachedEof()
{
    throw FailureMessage{"reached EOF"};
}
