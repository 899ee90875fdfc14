#include "page.h"

namespace bench {

std::string_view page_html() {
    // A short warm-up lets both channels reach the same JIT tier before the
    // clock starts; the first answer is checked so a broken channel cannot
    // pass for a fast one.
    static constexpr std::string_view html = R"html(<!doctype html>
<html>
<head><meta charset="utf-8"><title>round trip</title></head>
<body>
<p>round trip benchmark</p>
<script>
const roundTrip = window.__VENEER__
  ? () => window.__VENEER__.core.invoke('ping')
  : () => window.webkit.messageHandlers.bench.postMessage('ping');

async function runBench(calls) {
  const first = await roundTrip();
  if (first !== null) throw new Error('unexpected answer: ' + JSON.stringify(first));
  for (let i = 0; i < 100; i++) await roundTrip();
  const start = performance.now();
  for (let i = 0; i < calls; i++) await roundTrip();
  return (performance.now() - start) * 1000 / calls;
}
</script>
</body>
</html>
)html";
    return html;
}

}  // namespace bench
