#include "platform/art/ArtLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/art/ArtDocument.h"
#include "platform/art/SvgRasteriser.h"

namespace art {

namespace {

// Runs job(0, worker) ... job(count - 1, worker) on up to `workers` threads and returns when all are
// done; `worker` (below `workers`) tells which thread runs the job, so each can keep its own scratch.
void runJobs(std::size_t count, unsigned workers, const std::function<void(std::size_t, std::size_t)>& job) {
  const std::size_t threads = std::min<std::size_t>(workers, count);
  if (threads <= 1) {
    for (std::size_t index = 0; index < count; ++index) job(index, 0);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&](std::size_t worker) {
    for (std::size_t index = next++; index < count; index = next++) job(index, worker);
  };
  // Joined on every way out, as the job may throw on this thread while the others still run.
  struct Pool {
    std::vector<std::thread> threads;
    ~Pool() {
      for (auto& thread : threads) thread.join();
    }
  } pool;
  pool.threads.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.threads.emplace_back(work, t);
  work(0);
}

struct Symbol {
  std::filesystem::path file;
  std::optional<ArtDocument> document;
  std::string error;
  std::vector<display::TexturePtr> textures;
};

// A run of consecutive frames of one symbol, drawn by one thread from its own excerpt of the file.
struct Job {
  std::size_t symbol;
  std::size_t firstFrame;  // from 1
  std::size_t lastFrame;
  double cost;
  std::string error;
  std::size_t failedFrame = 0;
};

}  // namespace

ArtLibrary::ArtLibrary(std::filesystem::path folder, unsigned workers)
    : artFolder(std::move(folder)), workerCount(std::max(1u, workers)) {}

unsigned ArtLibrary::defaultWorkers() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, MAX_WORKERS);
}

std::filesystem::path ArtLibrary::fileOf(const std::string& symbol) const {
  return artFolder / (symbol + FILE_EXTENSION);
}

SymbolBuild ArtLibrary::build(const SymbolRequest& request) const { return build(std::vector{request}).front(); }

std::vector<SymbolBuild> ArtLibrary::build(const std::vector<SymbolRequest>& requests, const BuildOptions& options,
                                           double* usedScale) const {
  std::vector<Symbol> symbols(requests.size());
  runJobs(requests.size(), workerCount, [&](std::size_t index, std::size_t) {
    Symbol& symbol = symbols[index];
    symbol.file = fileOf(requests[index].symbol);
    symbol.document = ArtDocument::read(symbol.file, symbol.error);
    if (!symbol.document) return;
    if (auto shortOf = tooFewFrames(symbol.document->frameCount(), requests[index].minimumFrames)) {
      symbol.error = *shortOf;
      symbol.document.reset();
    }
  });

  // The memory the textures will take is known from the documents: art that would pass the budget is
  // refused before any of it is drawn, naming the frame where it would.
  if (TextureBudget* budget = options.limit) {
    for (Symbol& symbol : symbols) {
      if (!symbol.document) continue;
      std::vector<FrameSize> frames;
      for (std::size_t frame = 1; frame <= symbol.document->frameCount(); ++frame) frames.push_back(symbol.document->frame(frame));
      if (auto refused = chargeLimit(*budget, frames)) {
        symbol.error = *refused;
        symbol.document.reset();
      }
    }
  }

  std::vector<FrameSize> sizes;
  for (const Symbol& symbol : symbols) {
    if (!symbol.document) continue;
    for (std::size_t frame = 1; frame <= symbol.document->frameCount(); ++frame) sizes.push_back(symbol.document->frame(frame));
  }
  const SvgRasteriser::Raster raster{scaleWithinBudget(sizes, options.scale, options.budgetBytes), options.trim,
                                     options.pack};
  if (usedScale) *usedScale = raster.scale;

  // Jobs of consecutive frames of about equal cost. Each parses only an excerpt of its file (its frames
  // and the definitions they use), so cutting a symbol finely repeats little parsing; that matters, as the
  // SVG library's parser hardly runs faster on several threads while its drawing does.
  double totalCost = 0;
  for (const Symbol& symbol : symbols) {
    if (!symbol.document) continue;
    for (std::size_t frame = 1; frame <= symbol.document->frameCount(); ++frame) totalCost += symbol.document->drawingCost(frame);
  }
  const double jobBudget = totalCost / (workerCount * JOBS_PER_WORKER);
  std::vector<Job> jobs;
  for (std::size_t index = 0; index < symbols.size(); ++index) {
    Symbol& symbol = symbols[index];
    if (!symbol.document) continue;
    const std::size_t frames = symbol.document->frameCount();
    symbol.textures.resize(frames);
    for (std::size_t frame = 1; frame <= frames; ++frame) {
      const double cost = symbol.document->drawingCost(frame);
      if (jobs.empty() || jobs.back().symbol != index || jobs.back().cost + cost > jobBudget) {
        jobs.push_back(Job{index, frame, frame, 0, {}});
      }
      jobs.back().lastFrame = frame;
      jobs.back().cost += cost;
    }
  }
  // Longest first, so no thread is left with a big job at the end.
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });

  std::vector<SvgRasteriser::Scratch> scratch(workerCount);
  runJobs(jobs.size(), workerCount, [&](std::size_t index, std::size_t worker) {
    Job& job = jobs[index];
    Symbol& symbol = symbols[job.symbol];
    const ArtDocument& document = *symbol.document;
    auto rasteriser = SvgRasteriser::openText(document.excerpt(job.firstFrame, job.lastFrame), symbol.file, job.error);
    if (!rasteriser) {
      job.failedFrame = job.firstFrame;
      return;
    }
    for (std::size_t frame = job.firstFrame; frame <= job.lastFrame; ++frame) {
      auto texture = rasteriser->render(frame, document.frame(frame), document.documentWidth, document.documentHeight,
                                        raster, job.error, &scratch[worker]);
      if (!texture) {
        job.failedFrame = frame;
        return;
      }
      symbol.textures[frame - 1] = std::move(texture);
    }
  });

  // The error a symbol reports is the one of its earliest failing frame, whichever thread met it.
  std::vector<const Job*> failures(symbols.size(), nullptr);
  for (const Job& job : jobs) {
    const Job*& first = failures[job.symbol];
    if (job.failedFrame && (!first || job.failedFrame < first->failedFrame)) first = &job;
  }

  std::vector<SymbolBuild> built(symbols.size());
  for (std::size_t index = 0; index < symbols.size(); ++index) {
    Symbol& symbol = symbols[index];
    std::string reason = failures[index] ? failures[index]->error : symbol.error;
    if (!symbol.document || failures[index]) {
      built[index].error = ArtError{requests[index].symbol, symbol.file, reason};
      continue;
    }
    built[index].frames = std::make_shared<display::TextureVector>(symbol.textures.begin(), symbol.textures.end());
  }
  return built;
}

}  // namespace art
