import { BRAND } from "./brand";

/** The brand image and name with the channel in small type. */
export function BrandBlock() {
  return (
    <div className="brand">
      <img className="brand-logo" src={BRAND.image} alt="" width={44} height={44} />
      <span>
        {BRAND.name}
        <small>{BRAND.channel}</small>
      </span>
    </div>
  );
}
