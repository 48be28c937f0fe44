// Ctrl+F5 and the Screenshot button: the picture downloaded as PROGRAM-NNN.png, its name said
// for a moment.
import { HEIGHT, WIDTH, canvas, download, name } from './page.js';
import { toast } from './toast.js';

let shotNumber = 0;

// The picture as a PNG at 5 x 6 device pixels a picture pixel: 1600 x 1200, 4:3 and crisp.
export function screenshot() {
  const shot = document.createElement('canvas');
  shot.width = WIDTH * 5;
  shot.height = HEIGHT * 6;
  const shotContext = shot.getContext('2d');
  shotContext.imageSmoothingEnabled = false;
  shotContext.drawImage(canvas, 0, 0, shot.width, shot.height);
  shot.toBlob((blob) => {
    const file = `${name}-${String(++shotNumber).padStart(3, '0')}.png`;
    download(blob, file);
    toast(`Saved ${file}`);
  }, 'image/png');
}
