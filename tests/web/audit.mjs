// The page's audits: Lighthouse (mobile, its default: a phone's screen, a slow link simulated) for
// performance, accessibility and best practices, and axe-core's rules, on the chooser and on each
// program running. Exits 1 when a score is under its target (100 accessibility and best
// practices, 95 performance) or axe finds a violation.
//   node tests/web/audit.mjs [PROGRAM...]      (./run web --audit)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import lighthouse from 'lighthouse';
import { PROGRAMS, launch, serve, site } from './support.mjs';

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const TARGETS = { performance: 95, accessibility: 100, 'best-practices': 100 };
const programs = process.argv.length > 2 ? process.argv.slice(2) : PROGRAMS;
const work = mkdtempSync(join(tmpdir(), 'lattice-audit-'));

const { server, base } = await serve(site, 0);
const { browser, why } = await launch(join(work, 'profile'));
if (!browser) {
  console.log(`audit skipped: ${why}`);
  process.exit(0);
}
let failed = false;
try {
  for (const query of [null, ...programs.map((p) => `program=${p}`)]) {
    const address = `${base}index.html${query ? `?${query}` : ''}`;
    const what = query || 'the chooser';
    // Lighthouse in a page of its own, cold.
    const page = await browser.newPage();
    const result = await lighthouse(address, { output: 'json', logLevel: 'error',
      onlyCategories: Object.keys(TARGETS) }, undefined, page);
    await page.close();
    const scores = Object.fromEntries(Object.keys(TARGETS).map((c) => [c, Math.round(100 * result.lhr.categories[c].score)]));
    const low = Object.entries(scores).filter(([c, s]) => s < TARGETS[c]);
    const failing = Object.values(result.lhr.audits).filter((a) => a.score !== null && a.score < 1 &&
      a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
      .map((a) => a.id);
    // axe on the page once the program runs.
    const axePage = await browser.newPage();
    await axePage.goto(address);
    if (query) await axePage.waitForFunction(() => window.latticePage.presents > 5, { timeout: 30000 });
    else await axePage.waitForSelector('#cards a');
    await axePage.evaluate(AXE);
    const violations = await axePage.evaluate(async () => (await window.axe.run(document)).violations
      .map((v) => `${v.id} (${v.nodes.length})`));
    await axePage.close();
    console.log(`${what.padEnd(16)} performance ${scores.performance}  accessibility ${scores.accessibility}  ` +
      `best practices ${scores['best-practices']}  axe ${violations.length === 0 ? 'no violation' : violations.join(', ')}` +
      (low.length > 0 ? `\n  under target; audits not passed: ${failing.join(', ')}` : ''));
    if (low.length > 0 || violations.length > 0) failed = true;
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
