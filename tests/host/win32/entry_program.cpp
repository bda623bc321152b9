// The Windows entry with the stand-in engine, started with a real command line: the
// stand-in closes the window after its first frame, so the process ends with hostMain's
// code. Arguments other than the expected ones make the view creation fail (exit code 1).

#include "fake_engine.h"

namespace corvela {

namespace {

class CheckingEngineApi final : public EngineApi {
public:
    std::unique_ptr<ViewController> createViewController(int width, int height,
                                                         const EngineProject &project) override {
        const std::vector<std::string> expected = {"two words", "--flag"};
        test::FakeEngineOptions options;
        options.closeAfterFirstFrame = true;
        options.withView = project.entryArguments == expected;
        engine_ = std::make_unique<test::FakeEngineApi>(options);
        return engine_->createViewController(width, height, project);
    }
    UINT monitorDpi(HMONITOR) override { return 96; }
    void resyncOutputStreams() override {}

private:
    std::unique_ptr<test::FakeEngineApi> engine_;
};

} // namespace

EngineApi &hostEngineApi() {
    static CheckingEngineApi engine;
    return engine;
}

} // namespace corvela
