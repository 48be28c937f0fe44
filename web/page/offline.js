// A second visit without the network: the site's service worker (sw.js, made by the build) is
// registered once the page has loaded, so that its own downloads come after the page's; it is then
// asked to keep the running program's files, which came before it. page.offline: all is kept.
import { siteFile } from './lattice/files.js';
import { name, page, program } from './lattice/page.js';

if ('serviceWorker' in navigator && window.isSecureContext) {
  const register = async () => {
    try {
      await navigator.serviceWorker.register('sw.js');
      const { active } = await navigator.serviceWorker.ready;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { page.offline = true; };
      active.postMessage({ keep: program ? [siteFile(`${name}.js`), siteFile(`${name}.wasm`)] : [] }, [channel.port2]);
    } catch { /* the page works without it */ }
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
