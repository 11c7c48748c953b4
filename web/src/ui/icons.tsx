import { createContext, type ReactNode, type SVGProps, useContext } from "react";

export type IconProps = SVGProps<SVGSVGElement>;

// Values merged under the caller's props; the interface never provides one.
export const IconContext = createContext<IconProps>({});

function stroke_icon(drawing: ReactNode) {
  function Icon(props: IconProps) {
    const context = useContext(IconContext);
    return (
      <svg
        xmlns="http://www.w3.org/2000/svg"
        viewBox="0 0 24 24"
        width="1.5em"
        height="1.5em"
        fill="none"
        stroke="currentColor"
        strokeWidth={1.5}
        strokeLinecap="round"
        strokeLinejoin="round"
        color="currentColor"
        {...context}
        {...props}
      >
        {drawing}
      </svg>
    );
  }
  return Icon;
}

export const ArrowLeftIcon = stroke_icon(<path d="M19 12H5m6-6-6 6 6 6" />);

export const ArrowRightIcon = stroke_icon(<path d="M5 12h14m-6-6 6 6-6 6" />);

export const BookIcon = stroke_icon(
  <path d="M5 4.5A1.5 1.5 0 0 1 6.5 3H19v15H6.5A1.5 1.5 0 0 0 5 19.5v-15ZM5 19.5A1.5 1.5 0 0 0 6.5 21H19v-3M9 7h6" />,
);

export const CheckIcon = stroke_icon(<path d="m4.5 12.5 5 5 10-11" />);

export const ClockIcon = stroke_icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3.5 2" />
  </>,
);

export const CopyIcon = stroke_icon(
  <>
    <rect x="8.5" y="8.5" width="12" height="12" rx="2" />
    <path d="M15.5 8.5V5.5a2 2 0 0 0-2-2h-8a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h3" />
  </>,
);

export const DownloadIcon = stroke_icon(<path d="M12 4v11m-5-5 5 5 5-5M5 20h14" />);

export const PencilIcon = stroke_icon(<path d="M16.5 3.5a2.1 2.1 0 0 1 3 3L8 18l-4 1 1-4 11.5-11.5ZM14.5 5.5l3 3" />);

export const UsersIcon = stroke_icon(
  <>
    <circle cx="9" cy="8" r="3.5" />
    <path d="M2.5 20a6.5 6.5 0 0 1 13 0M16 4.6a3.5 3.5 0 0 1 0 6.8M18 14.3a6.5 6.5 0 0 1 3.5 5.7" />
  </>,
);

export const HomeIcon = stroke_icon(<path d="M3.5 11 12 4l8.5 7M6 9.5V20h4.5v-5.5h3V20H18V9.5" />);

export const LogOutIcon = stroke_icon(
  <path d="M14 4H6.5A1.5 1.5 0 0 0 5 5.5v13A1.5 1.5 0 0 0 6.5 20H14M10 12h10.5m-3.5-3.5 3.5 3.5-3.5 3.5" />,
);

export const ChevronDownIcon = stroke_icon(<path d="m6 9 6 6 6-6" />);

export const SearchIcon = stroke_icon(
  <>
    <circle cx="11" cy="11" r="6.5" />
    <path d="m16 16 4.5 4.5" />
  </>,
);

export const SendIcon = stroke_icon(<path d="M21 3 10.5 13.5M21 3l-6.5 18-4-7.5L3 9.5 21 3Z" />);

export const GearIcon = stroke_icon(
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 2.5v3m0 13v3M2.5 12h3m13 0h3M5.3 5.3l2.1 2.1m9.2 9.2 2.1 2.1M5.3 18.7l2.1-2.1m9.2-9.2 2.1-2.1" />
    <circle cx="12" cy="12" r="6.5" />
  </>,
);

export const ShieldCheckIcon = stroke_icon(
  <path d="M12 3 4.5 6v5.5c0 4.6 3.2 8.2 7.5 9.5 4.3-1.3 7.5-4.9 7.5-9.5V6L12 3Zm-3.5 9 2.5 2.5 4.5-5" />,
);

export const VideoIcon = stroke_icon(
  <>
    <rect x="3" y="6" width="13" height="12" rx="2" />
    <path d="m16 10.5 5-3v9l-5-3" />
  </>,
);

export const WalletIcon = stroke_icon(
  <>
    <path d="M4 6.5A2.5 2.5 0 0 1 6.5 4H17v3M4 6.5V18a2 2 0 0 0 2 2h14V7H6.5A2.5 2.5 0 0 1 4 6.5Z" />
    <path d="M20 11h-4a2 2 0 0 0 0 4h4" />
    <circle cx="16.5" cy="13" r="0.75" fill="currentColor" />
  </>,
);
