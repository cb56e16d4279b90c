#include "run/RunOutput.h"

#include "run/Messages.h"

namespace listing {

bool RunOutput::open(Console& console, const std::string& path, std::FILE* standardOutput)
{
    name_ = path.empty() ? std::string("standard output") : path;
    if (path.empty()) {
        standard_.emplace(standardOutput, false);
        return true;
    }
    file_.emplace(console, path);
    return file_->opened();
}

void RunOutput::finish()
{
    if (file_)
        file_->finish();
    else
        standard_->flush();
    endIfFailed(stream(), name_);
}

}  // namespace listing
