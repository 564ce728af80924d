// A list to choose from, drawn by the page itself: the browser's own pop-up of a select ignores
// the page's style and opens white on the dark page. The select stays in the page, hidden, and
// keeps the value; a choice sets it and sends it a change event, as the browser's own list does.
(function () {
  'use strict';

  function attach(select) {
    var box = document.createElement('div');
    box.className = 'picker-box';
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'picker-button';
    button.setAttribute('aria-haspopup', 'listbox');
    button.setAttribute('aria-expanded', 'false');
    if (select.id) button.id = select.id + '-button';
    var list = document.createElement('ul');
    list.className = 'picker-list';
    list.setAttribute('role', 'listbox');
    if (select.id) list.id = select.id + '-list';
    list.hidden = true;
    select.parentNode.insertBefore(box, select);
    box.appendChild(select);
    box.appendChild(button);
    box.appendChild(list);
    select.hidden = true;
    var active = -1;

    function render() {
      var chosen = select.options[select.selectedIndex];
      button.textContent = chosen ? chosen.textContent : '';
      list.textContent = '';
      Array.prototype.forEach.call(select.options, function (option, index) {
        var item = document.createElement('li');
        item.setAttribute('role', 'option');
        item.setAttribute('data-value', option.value);
        item.setAttribute('aria-selected', index === select.selectedIndex ? 'true' : 'false');
        if (index === active) item.className = 'active';
        item.textContent = option.textContent;
        // The button keeps the focus, so the list is not closed before the click lands.
        item.addEventListener('mousedown', function (event) { event.preventDefault(); });
        item.addEventListener('click', function () { choose(index); });
        list.appendChild(item);
      });
    }

    function open() {
      active = select.selectedIndex;
      render();
      list.hidden = false;
      button.setAttribute('aria-expanded', 'true');
    }

    function close() {
      list.hidden = true;
      button.setAttribute('aria-expanded', 'false');
    }

    function choose(index) {
      close();
      if (index >= 0 && index !== select.selectedIndex) {
        select.selectedIndex = index;
        window.HalcyonBridge.fire(select, 'change');
      }
      render();
    }

    button.addEventListener('click', function () {
      if (list.hidden) open();
      else close();
    });
    button.addEventListener('keydown', function (event) {
      var count = select.options.length;
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        if (list.hidden) {
          open();
          return;
        }
        active = (active + (event.key === 'ArrowDown' ? 1 : count - 1)) % count;
        render();
      } else if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        if (list.hidden) open();
        else choose(active);
      } else if (event.key === 'Escape') {
        close();
      }
    });
    button.addEventListener('blur', close);
    select.addEventListener('change', render);
    render();
    return {refresh: render};
  }

  window.HalcyonPicker = {attach: attach};
})();
