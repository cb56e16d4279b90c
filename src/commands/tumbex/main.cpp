/*
 * Hands the command line to runTumbex and returns its exit status.
 */
#include "commands/tumbex/TumbexCommand.h"

int main(int argc, char* argv[])
{
    return runTumbex(argc, argv);
}
